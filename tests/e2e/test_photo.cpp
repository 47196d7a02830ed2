// The dress-up's photo drawn by the real GLES2 renderer: off screen, its pixels are those of the screen at
// the same moment with the buttons, panels, dustbin and bubbles hidden, and taking it leaves the screen's
// own frames alone.

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "engine/core/Fnv1a.h"
#include "engine/core/Ref.h"
#include "engine/resources/Resources.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "game/app/GameState.h"
#include "game/bridge/PhotoStore.h"
#include "game/scenes/album/PhotoCamera.h"
#include "platform/desktop/GlContext.h"
#include "platform/desktop/GlRenderer.h"

namespace {

constexpr int kW = 768, kH = 1024;

std::uint64_t hashOf(const std::vector<std::uint8_t>& rgba) {
    return engine::Fnv1a().mix(rgba.data(), rgba.size()).value();
}

// What a photo leaves out, found apart from the camera's own list: everything on the scene but the
// backdrop picture and the show node (customer, stickers), and the dustbin on the show node.
std::vector<engine::Node*> leftOut(engine::Scene* scene) {
    std::vector<engine::Node*> out;
    const auto kids = scene->getChildren();
    for (std::size_t i = 2; i < kids.size(); ++i)
        if (kids[i]) out.push_back(kids[i]);
    for (engine::Node* n : kids[1]->getChildren())
        if (n && n->dumpPicture() == "Dustbin_1.png") out.push_back(n);
    return out;
}

// Keeps the photo it is given and, at that very moment, the screen drawn with `hide` hidden.
class Comparing : public game::PhotoStore {
  public:
    std::function<std::vector<std::uint8_t>()> screenWithout;
    std::vector<engine::PixelImage> photos;
    std::vector<std::vector<std::uint8_t>> screens;
    std::string keep(const engine::PixelImage& photo, const game::PhotoCaption& caption,
                     game::Photo* kept) override {
        photos.push_back(photo);
        screens.push_back(screenWithout());
        dress = caption.dress;
        return "not kept here";  // the camera shakes; nothing to slide
    }
    std::vector<game::Photo> list() override { return {}; }
    std::string remove(const game::Photo&) override { return ""; }
    int dress = 0;
};

class PhotoRenderTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string err;
        if (!context_.open(kW, kH, err)) GTEST_SKIP() << "no GL: " << err;
        renderer_ = std::make_unique<platform::GlRenderer>(engine::Size(kW, kH), engine::Size(kW, kH));
        ASSERT_TRUE(renderer_->init(err)) << err;
        engine::setTextMeasurer(&renderer_->text());
        auto& d = engine::Director::instance();
        d.reset();
        d.setRenderer(renderer_.get());
        d.setFullRedraw(true);
        engine::Resources::instance().setSearchPaths(
            {STITCHLOFT_BINARY_DIR "/resources/", STITCHLOFT_BINARY_DIR "/archive_src/"});
        engine::Resources::instance().clearCache();
        game::resetGameState();
        game::SCALE_Y = 1.0f;
        game::STORE_WEAR = 5;
    }
    void TearDown() override {
        auto& d = engine::Director::instance();
        d.reset();
        d.setRenderer(nullptr);
        d.setFullRedraw(false);
        engine::setTextMeasurer(nullptr);
        renderer_.reset();
    }
    std::vector<std::uint8_t> screen() {
        std::vector<std::uint8_t> rgba;
        EXPECT_TRUE(renderer_->readPixels(rgba));
        return rgba;
    }

    platform::GlContext context_;
    std::unique_ptr<platform::GlRenderer> renderer_;
};

TEST_F(PhotoRenderTest, APhotoIsTheScreenWithButtonsPanelsDustbinAndBubblesHidden) {
    auto& d = engine::Director::instance();
    engine::Scene* scene = engine::SceneRegistry::instance().create("DressUp");
    ASSERT_NE(scene, nullptr);
    d.runWithScene(scene);
    auto tap = [&](engine::Vec2 p) {
        engine::Touch t;
        t.id = 1;
        t.location = t.start = t.previous = p;
        d.queueTouch(0, t);
        d.queueTouch(2, t);
        d.mainLoop(1.0f / 60);
    };
    auto run = [&](int frames) {
        for (int i = 0; i < frames; ++i) d.mainLoop(1.0f / 60);
    };
    Comparing store;
    game::setPhotoStore(&store);
    store.screenWithout = [&] {
        const std::vector<engine::Node*> hidden = leftOut(scene);
        std::vector<engine::Node*> shown;
        for (engine::Node* n : hidden)
            if (n->isVisible()) shown.push_back(n), n->setVisible(false);
        d.drawScene(*renderer_);
        std::vector<std::uint8_t> rgba = screen();
        for (engine::Node* n : shown) n->setVisible(true);
        return rgba;
    };
    run(30);
    tap({708, 864});  // Next: the backdrop step, with the camera beside the backdrop button
    run(70);
    tap({708, 744});  // another backdrop
    run(30);
    const std::vector<std::uint8_t> before = screen();
    tap({588, 744});  // the camera
    game::setPhotoStore(nullptr);
    ASSERT_EQ(store.photos.size(), 1u);
    const engine::PixelImage& photo = store.photos[0];
    ASSERT_EQ(photo.width, kW);
    ASSERT_EQ(photo.height, kH);
    EXPECT_EQ(hashOf(photo.rgba), hashOf(store.screens[0]));
    EXPECT_NE(hashOf(photo.rgba), hashOf(before));  // the buttons are not in it
    EXPECT_EQ(store.dress, 5);
    // The frame drawn after it shows the buttons again (and the flash over them).
    for (engine::Node* n : leftOut(scene)) EXPECT_TRUE(n->isVisible());
}

}  // namespace
