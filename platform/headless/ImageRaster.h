// Images drawn on the processor, for the headless platform, whose frames are only counted: a small
// rasteriser of the engine's draw commands into a pixel buffer. Pictures are decoded with libpng
// (premultiplied, each once an image and let go when the image is drawn) and sampled bilinearly; solids and
// scissors as the GL renderer has them. Text draws nothing and stencil masks do not clip (their content
// draws whole): the images the game takes off screen (photos) hold neither, and headless images are for
// checking what is drawn where, not how it looks to the pixel.
#pragma once
#include <string>
#include <vector>

#include "engine/render/Renderer.h"

namespace platform {

// The null renderer with images: frames are counted as before, drawToImage() draws for real.
class HeadlessRenderer : public engine::NullRenderer {
  public:
    bool drawToImage(int width, int height, engine::Size canvas,
                     const std::function<void(engine::Renderer&)>& draw, engine::PixelImage& out,
                     std::string& error) override;
};

}  // namespace platform
