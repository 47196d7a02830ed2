// Drawing the engine's nodes with the real GLES2 renderer into a small device framebuffer, offscreen, and
// comparing the result with golden images in tests/e2e/golden (tolerant of a few levels of difference).
// STITCHLOFT_UPDATE_GOLDEN=1 rewrites the goldens; a mismatch leaves the drawn image in the build tree.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Color.h"
#include "engine/core/Ref.h"
#include "engine/render/TextMeasurer.h"
#include "engine/resources/Resources.h"
#include "engine/scene/Node.h"
#include "platform/desktop/GlContext.h"
#include "platform/desktop/GlRenderer.h"
#include "platform/desktop/Png.h"
#include "platform/headless/HeadlessPlatform.h"

namespace e2e {

// Renders small scenes offscreen and checks the pixels. One GL context and one temporary folder of
// generated pictures serve the whole suite, while each test gets its own renderer and root node. A
// test hangs nodes on the root, draws them into a Frame, and then probes single pixels or compares
// the whole image with a stored one. The context has to be open before a renderer is made and has
// to outlive it; if it can't be opened, the tests are skipped.
struct Frame {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgba;
    // The pixel at canvas point (x, y) (origin bottom-left, canvas = device here).
    engine::Color4B at(int x, int y) const {
        // Rows are stored top first, so y is flipped: in a 96x96 frame, at(10, 0) reads row 95,
        // byte offset (95 * 96 + 10) * 4 = 36520. Both coordinates must lie inside the frame, as
        // nothing checks them here.
        int row = height - 1 - y;
        const std::uint8_t* p = &rgba[(static_cast<std::size_t>(row) * width + x) * 4];
        return {p[0], p[1], p[2], p[3]};
    }
};

// Alpha is ignored and the tolerance is inclusive per channel: with the default, a difference of 3
// passes and 4 fails.
inline bool near(engine::Color4B a, engine::Color4B b, int tol = 3) {
    return std::abs(a.r - b.r) <= tol && std::abs(a.g - b.g) <= tol && std::abs(a.b - b.b) <= tol;
}

// Leaves alpha out, as near() does, so a failure message shows just the values that were compared.
inline std::string str(engine::Color4B c) {
    char text[32];
    std::snprintf(text, sizeof text, "(%d,%d,%d)", c.r, c.g, c.b);
    return text;
}

// A macro, so that a failure is reported at the test's own line. The arguments are evaluated again
// when the check fails, so pass a stored Frame, not a call to draw(). A brace-initialised color
// needs parentheses around it, because the preprocessor splits at its commas.
#define EXPECT_PIXEL(frame, x, y, color)                                                    \
    EXPECT_TRUE(::e2e::near((frame).at(x, y), color))                                       \
        << "at (" << (x) << "," << (y) << "): " << ::e2e::str((frame).at(x, y)) << " want " \
        << ::e2e::str(color)

class RenderTest : public ::testing::Test {
  public:
    // Canvas and framebuffer share this size, so one canvas unit is one device pixel, and the
    // 96x96 pictures can cover the frame exactly.
    static constexpr int kSize = 96;

    static void SetUpTestSuite() {
        context_ = std::make_unique<platform::GlContext>();
        std::string err;
        if (!context_->open(kSize, kSize, err)) {
            // Kept rather than asserted, so that SetUp() can turn a machine without GL into
            // skipped tests instead of failures.
            openError_ = err;
            return;
        }
        // File names are appended to this path directly, so it has to end with a separator.
        pictures_ = platform::makeTempDir("stitchloft-e2e-");
        makePictures();
        engine::Resources::instance().setSearchPaths({pictures_});
    }
    static void TearDownTestSuite() {
        context_.reset();
        std::error_code ec;
        // The path stays empty when the context failed to open, and then there is nothing to
        // remove.
        if (!pictures_.empty()) std::filesystem::remove_all(pictures_, ec);
    }

  protected:
    void SetUp() override {
        // The skip returns from SetUp() at once, but TearDown() still runs, with root_ and
        // renderer_ null.
        if (!openError_.empty()) GTEST_SKIP() << "no GL: " << openError_;
        renderer_ =
            std::make_unique<platform::GlRenderer>(engine::Size(kSize, kSize), engine::Size(kSize, kSize));
        std::string err;
        ASSERT_TRUE(renderer_->init(err)) << err;
        // The measurer belongs to the renderer, so TearDown() unsets it before destroying the
        // renderer.
        engine::setTextMeasurer(&renderer_->text());
        root_ = engine::Node::create();
        // The fixture's own reference, which TearDown() gives back.
        root_->retain();
        root_->setContentSize({kSize, kSize});
    }
    void TearDown() override {
        if (root_) root_->release();
        // Nodes waiting in the pool are let go of while the renderer still exists.
        engine::AutoreleasePool::instance().drain();
        engine::setTextMeasurer(nullptr);
        renderer_.reset();
    }

    // Draws the root's tree once and reads the device framebuffer back.
    Frame draw() {
        renderer_->beginFrame();
        root_->visit(*renderer_, engine::Affine::identity(), true);
        renderer_->endFrame();
        Frame f;
        f.width = f.height = kSize;
        // EXPECT rather than ASSERT, since a fatal assertion can't be used in a function that
        // returns a value.
        EXPECT_TRUE(renderer_->readPixels(f.rgba));
        return f;
    }

    // The scene drawn whole by a renderer that draws into the window, into the window's rectangle `box`.
    Frame drawIntoWindow(platform::GlRenderer& window, const platform::Letterbox& box) {
        window.setWindowArea(kSize, kSize, box);
        window.beginFrame();
        root_->visit(window, engine::Affine::identity(), true);
        window.endFrame();
        Frame f;
        // The size comes from the renderer, as the drawn rectangle need not be kSize on a side.
        f.width = window.drawnWidth();
        f.height = window.drawnHeight();
        EXPECT_TRUE(window.readPixels(f.rgba));
        return f;
    }

    static void writePicture(const std::string& name, int w, int h,
                             const std::function<engine::Color4B(int x, int y)>& px) {
        std::vector<std::uint8_t> rgba(static_cast<std::size_t>(w) * h * 4);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                engine::Color4B c = px(x, y);  // y down, top row first
                std::uint8_t* p = &rgba[(static_cast<std::size_t>(y) * w + x) * 4];
                p[0] = c.r, p[1] = c.g, p[2] = c.b, p[3] = c.a;
            }
        // An empty string means success. A failure here leaves only this function, and
        // makePictures() goes on to the next picture.
        ASSERT_EQ(platform::writePng(pictures_ + name, w, h, rgba), "");
    }

    static void makePictures() {
        writePicture("white.png", 32, 32, [](int, int) { return engine::Color4B{255, 255, 255, 255}; });
        writePicture("blue.png", 96, 96, [](int, int) { return engine::Color4B{0, 0, 255, 255}; });
        writePicture("gray.png", 96, 96, [](int, int) { return engine::Color4B{90, 90, 90, 255}; });
        // left half red, right half green; the top quarter of the right half yellow
        writePicture("marker.png", 32, 16, [](int x, int y) {
            // The pattern differs along both axes, so a picture drawn mirrored or upside down
            // shows.
            if (x < 16) return engine::Color4B{255, 0, 0, 255};
            return y < 4 ? engine::Color4B{255, 255, 0, 255} : engine::Color4B{0, 255, 0, 255};
        });
        writePicture("red.png", 40, 40, [](int, int) { return engine::Color4B{255, 0, 0, 255}; });
        writePicture("green.png", 40, 40, [](int, int) { return engine::Color4B{0, 255, 0, 255}; });
        writePicture("yellow.png", 24, 24, [](int, int) { return engine::Color4B{255, 255, 0, 255}; });
        // a disc: opaque inside radius 14, clear outside
        writePicture("disc.png", 32, 32, [](int x, int y) {
            // Measured from pixel centres: on row 15, x = 2 gives 13.5² + 0.5² = 182.5, below 196
            // and opaque, while x = 1 gives 210.5 and is clear.
            float dx = x + 0.5f - 16, dy = y + 0.5f - 16;
            return dx * dx + dy * dy < 14 * 14 ? engine::Color4B{255, 255, 255, 255}
                                               : engine::Color4B{0, 0, 0, 0};
        });
        // vertical stripes, 8 px wide
        writePicture("stripes.png", 96, 96, [](int x, int) {
            return (x / 8) % 2 ? engine::Color4B{255, 255, 255, 255} : engine::Color4B{200, 0, 200, 255};
        });
        // a bar that shades from dark to light along x
        writePicture("bar.png", 64, 12, [](int x, int) {
            // The last column, x = 63, gives 249; a bar wider than 66 pixels would overflow the
            // byte.
            auto v = static_cast<std::uint8_t>(60 + x * 3);
            return engine::Color4B{v, 180, 60, 255};
        });
        // a PNG header over garbage: the size reads, the pixels never decode
        std::string broken = pictures_ + "broken.png";
        std::vector<std::uint8_t> good;
        std::string text;
        {
            std::FILE* f = std::fopen((pictures_ + "white.png").c_str(), "rb");
            char buf[4096];
            std::size_t n = std::fread(buf, 1, sizeof buf, f);
            std::fclose(f);
            // 40 bytes hold the PNG signature (8) and the whole IHDR chunk (25), which carries the
            // size, plus the first 7 bytes of the next chunk. white.png must have been written by
            // now.
            text.assign(buf, std::min<std::size_t>(n, 40));
        }
        std::FILE* f = std::fopen(broken.c_str(), "wb");
        std::fwrite(text.data(), 1, text.size(), f);
        std::fwrite("garbage garbage garbage", 1, 23, f);
        std::fclose(f);
    }

    // Compares with tests/e2e/golden/<name>.png.
    void expectGolden(const std::string& name, const Frame& f) {
        std::string golden = std::string(STITCHLOFT_SOURCE_DIR) + "/tests/e2e/golden/" + name + ".png";
        const char* update = std::getenv("STITCHLOFT_UPDATE_GOLDEN");
        // A missing golden is written but still fails the test, so a first run can't pass
        // unnoticed; an asked-for update passes without comparing.
        if ((update && *update == '1') || !std::filesystem::exists(golden)) {
            ASSERT_EQ(platform::writePng(golden, f.width, f.height, f.rgba), "");
            if (!(update && *update == '1'))
                ADD_FAILURE() << "golden " << golden << " was missing; written now";
            return;
        }
        int w = 0, h = 0;
        std::vector<std::uint8_t> want;
        ASSERT_EQ(platform::readPng(golden, w, h, want), "");
        // The sizes must match before the loop below, which indexes the drawn pixels by the
        // golden's length.
        ASSERT_EQ(w, f.width);
        ASSERT_EQ(h, f.height);
        // Up to one pixel in 500 may be bad: for 96x96 that is 9216 / 500 = 18, so 19 fail. An
        // image under 500 pixels is allowed none.
        int bad = 0, worst = 0;
        for (std::size_t i = 0; i < want.size(); i += 4) {
            int d = 0;
            // A pixel's difference is that of its worst colour channel, alpha left out: (100,50,0)
            // against (104,50,9) gives 9 and counts as bad.
            for (int k = 0; k < 3; ++k) d = std::max(d, std::abs(int(want[i + k]) - int(f.rgba[i + k])));
            worst = std::max(worst, d);
            if (d > 6) ++bad;
        }
        // a few levels anywhere; a handful of edge pixels may differ more
        if (bad > w * h / 500) {
            std::string dir = std::string(STITCHLOFT_BINARY_DIR) + "/e2e-actual/";
            std::filesystem::create_directories(dir);
            platform::writePng(dir + name + ".png", f.width, f.height, f.rgba);
            ADD_FAILURE() << name << ": " << bad << " pixels differ by more than 6 levels (worst " << worst
                          << "); drawn image in " << dir;
        }
    }

    template <class T>
    T* add(T* node) {
        // Returns the node with its own type, so a test can add it and go on setting it up.
        root_->addChild(node);
        return node;
    }

    std::unique_ptr<platform::GlRenderer> renderer_;
    // Null until SetUp() gets past the skip, which is why TearDown() tests it.
    engine::Node* root_ = nullptr;
    static inline std::unique_ptr<platform::GlContext> context_;
    static inline std::string openError_;
    static inline std::string pictures_;
};

}  // namespace e2e
