// Sprite: a picture found by bare file name. Its content size is the picture's size; changing the picture
// changes the size. A missing or broken picture gives size zero and draws nothing.
#pragma once
#include <string>

#include "engine/scene/Node.h"

namespace engine {

struct Texture;

class Sprite : public Node {
public:
    // A sprite of that picture (an empty name: no picture). Never null for a missing file.
    static Sprite* create(const std::string& picture = "");
    bool init() override { return init(""); }
    bool init(const std::string& picture);
    const char* typeName() const override { return "Sprite"; }
    void setTexture(const std::string& picture);
    // A sprite of the picture in a file outside the search paths (a photo the player took); dumps show
    // its file name.
    static Sprite* createFromFile(const std::string& fullPath);
    void setTextureFile(const std::string& fullPath);
    const std::string& getPicture() const { return picture_; }
    const Texture* getTexture() const { return texture_; }
    void setBlendFunc(BlendFunc b) { blend_ = b; }
    BlendFunc getBlendFunc() const { return blend_; }
    void draw(Renderer& r, const Affine& nodeToWorld) override;
    std::string dumpPicture() const override { return picture_; }

protected:
    // (The picture itself is the node's texture_.)
    BlendFunc blend_;
    std::string picture_;
};

// Appends the four vertices of a textured rectangle (w x h in node space) to `out`.
void appendQuad(QuadVertex out[4], const Affine& nodeToWorld, float w, float h, Color4B color, bool flipX,
                bool flipY, float u0 = 0, float v0 = 0, float u1 = 1, float v1 = 1);

}  // namespace engine
