// The GLES2 renderer's primitives against golden images and a few exact pixels.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <set>

#include "engine/core/Log.h"
#include "engine/render/Damage.h"
#include "engine/scene/ClippingNode.h"
#include "engine/scene/Director.h"
#include "engine/scene/Label.h"
#include "engine/scene/ParticleSystem.h"
#include "engine/scene/ProgressBar.h"
#include "engine/scene/Scene.h"
#include "engine/scene/ScrollView.h"
#include "engine/scene/Sprite.h"
#include "tests/e2e/RenderFixture.h"
#include "tests/engine/PngHeader.h"

namespace e2e {
namespace {

using engine::Color4B;
using engine::Sprite;

constexpr Color4B kBlue{0, 0, 255, 255}, kRed{255, 0, 0, 255}, kGreen{0, 255, 0, 255},
    kYellow{255, 255, 0, 255}, kWhite{255, 255, 255, 255}, kBlack{0, 0, 0, 255};

Sprite* at(Sprite* s, float x, float y) {
    s->setPosition(x, y);
    return s;
}

// A page's room is used again: a freed rectangle takes a later one that fits, and shelves emptied at the
// bottom give their rows back.
TEST(ShelfPackerTest, FreedRoomIsUsedAgainAndEmptiedShelvesGiveTheirRowsBack) {
    platform::ShelfPacker pk(100, 100);
    int x = 0, y = 0;
    ASSERT_TRUE(pk.insert(40, 20, x, y));  // shelf 0: [0, 40)
    ASSERT_TRUE(pk.insert(40, 10, x, y));  // shelf 0: [40, 80)
    EXPECT_EQ(x, 40);
    ASSERT_TRUE(pk.insert(50, 30, x, y));  // too tall for shelf 0: shelf 1 at row 20
    EXPECT_EQ(y, 20);
    EXPECT_EQ(pk.rowsUsed(), 50);
    pk.remove(0, 0, 40);
    ASSERT_TRUE(pk.insert(30, 15, x, y));  // into the freed gap at the front of shelf 0
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
    EXPECT_FALSE(pk.insert(30, 60, x, y));  // no shelf that tall fits below row 50 + 60 > 100
    pk.remove(0, 20, 50);                   // shelf 1 empties: its rows come back
    EXPECT_EQ(pk.rowsUsed(), 20);
    ASSERT_TRUE(pk.insert(30, 60, x, y));
    EXPECT_EQ(y, 20);
}

TEST_F(RenderTest, TintMultipliesAndOpacityBlendsOverWhatIsBelow) {
    add(at(Sprite::create("blue.png"), 48, 48));
    Sprite* tinted = add(at(Sprite::create("white.png"), 24, 72));
    tinted->setColor({255, 128, 0});
    Sprite* half = add(at(Sprite::create("white.png"), 72, 72));
    half->setOpacity(128);
    Sprite* both = add(at(Sprite::create("white.png"), 24, 24));
    both->setColor({0, 255, 0});
    both->setOpacity(64);
    Sprite* clear = add(at(Sprite::create("white.png"), 72, 24));
    clear->setOpacity(0);
    Frame f = draw();
    EXPECT_PIXEL(f, 24, 72, (Color4B{255, 128, 0, 255}));
    EXPECT_PIXEL(f, 72, 72, (Color4B{128, 128, 255, 255}));
    EXPECT_PIXEL(f, 24, 24, (Color4B{0, 64, 191, 255}));
    EXPECT_PIXEL(f, 72, 24, kBlue);
    expectGolden("tint_opacity", f);
}

// A fade darkens the scene instead of laying black over it: the pixels are the same, translucent,
// additive and text draws included (additive light that saturates is the exception: its sum is clipped
// before it is darkened, so the director lays black over a frame with additive draws instead).
TEST_F(RenderTest, AShadedSceneLooksTheSameAsTheSceneUnderBlack) {
    add(at(Sprite::create("gray.png"), 48, 48));
    Sprite* half = add(at(Sprite::create("white.png"), 30, 66));
    half->setColor({255, 128, 0});
    half->setOpacity(140);
    Sprite* glow = add(at(Sprite::create("disc.png"), 66, 30));
    glow->setColor({0, 90, 120});
    glow->setBlendFunc(engine::BlendFunc::additive());
    auto* label = engine::Label::createWithSystemFont("Hi!", "", 30);
    label->enableOutline({200, 0, 0, 255}, 2);
    label->setPosition(48, 48);
    add(label);
    engine::DamageTracker tracker;
    tracker.setFullRedraw(true);
    auto frame = [&](std::uint8_t shade, std::uint8_t black) {
        tracker.begin(*renderer_, {kSize, kSize});
        tracker.setShade(shade);
        root_->visit(tracker, engine::Affine::identity(), true);
        tracker.setShade(255);
        const engine::Vec2 corners[4] = {{0, 0}, {kSize, 0}, {0, kSize}, {kSize, kSize}};
        if (black) tracker.drawSolid(corners, {0, 0, 0, black});
        tracker.finish();
        Frame f;
        f.width = f.height = kSize;
        EXPECT_TRUE(renderer_->readPixels(f.rgba));
        return f;
    };
    for (std::uint8_t black : {0, 60, 128, 200, 255}) {
        Frame under = frame(255, black), shaded = frame(static_cast<std::uint8_t>(255 - black), 0);
        int worst = 0;
        for (std::size_t i = 0; i < under.rgba.size(); ++i)
            if (i % 4 != 3) worst = std::max(worst, std::abs(int(under.rgba[i]) - int(shaded.rgba[i])));
        EXPECT_LE(worst, 3) << "black at " << int(black);
    }
}

// The street shows only through the shop front's open doorway and is drawn under it, clear wherever the
// front hides it. At every screen size what the street holds there never shows: painted magenta or green,
// the screens are the same, so the front and the street's own pixels filter together along the doorway's
// edges as the two whole pictures did. (One picture of the two together filters otherwise: a seam.)
TEST_F(RenderTest, TheStreetThroughTheShopDoorwayLooksTheSameAtEveryScreenSize) {
    const std::string resources = std::string(STITCHLOFT_BINARY_DIR) + "/resources/";
    int w = 0, h = 0;
    std::vector<std::uint8_t> front, street;
    ASSERT_EQ(platform::readPng(resources + "Play_BG_8.png", w, h, front), "");
    EXPECT_EQ(front[(static_cast<std::size_t>(h - 600) * w + 384) * 4 + 3], 0) << "the doorway is open";
    ASSERT_EQ(platform::readPng(resources + "Play_BG_7.png", w, h, street), "");
    std::size_t hidden = 0;
    for (std::size_t i = 0; i < street.size(); i += 4) hidden += street[i + 3] == 0;
    EXPECT_GT(hidden, street.size() / 8) << "the street is clear where the front hides it";
    for (auto [name, colour] : {std::pair{"street_magenta.png", Color4B{255, 0, 255, 255}},
                                std::pair{"street_green.png", Color4B{0, 255, 0, 255}}}) {
        std::vector<std::uint8_t> painted = street;
        for (std::size_t i = 0; i < painted.size(); i += 4)
            if (painted[i + 3] == 0)
                painted[i] = colour.r, painted[i + 1] = colour.g, painted[i + 2] = colour.b,
                painted[i + 3] = 255;
        ASSERT_EQ(platform::writePng(pictures_ + name, w, h, painted), "");
    }
    auto& search = engine::Resources::instance();
    const std::vector<std::string> paths = search.searchPaths();
    search.setSearchPaths({pictures_, resources});
    for (engine::Size device : {engine::Size(640, 1136), engine::Size(828, 1792), engine::Size(1536, 2048),
                                engine::Size(768, 1024)}) {
        SCOPED_TRACE(std::to_string(int(device.width)) + "x" + std::to_string(int(device.height)));
        platform::GlRenderer r(device, {768, 1024});
        std::string err;
        ASSERT_TRUE(r.init(err)) << err;
        auto shot = [&](const char* streetPicture) {
            engine::Node* root = engine::Node::create();
            root->addChild(at(Sprite::create(streetPicture), 384, 512));
            root->addChild(at(Sprite::create("Play_BG_8.png"), 384, 512));
            r.beginFrame();
            root->visit(r, engine::Affine::identity(), true);
            r.endFrame();
            std::vector<std::uint8_t> px;
            EXPECT_TRUE(r.readPixels(px));
            return px;
        };
        const std::vector<std::uint8_t> magenta = shot("street_magenta.png"),
                                        green = shot("street_green.png");
        ASSERT_EQ(magenta.size(), green.size());
        std::size_t showing = 0;
        for (std::size_t i = 0; i < magenta.size(); i += 4)
            showing +=
                magenta[i] != green[i] || magenta[i + 1] != green[i + 1] || magenta[i + 2] != green[i + 2];
        EXPECT_EQ(showing, 0u) << "pixels where what the front hides shows through";
    }
    search.setSearchPaths(paths);
}

// A fade frame looks as black laid over the scene does, whatever the blends: here a burst of stars with
// additive light over white (light that adds up past full is clipped before it could be darkened, so
// shading each draw left the stars bright), and a picture under each other blend.
TEST_F(RenderTest, AFadeFrameLooksAsBlackLaidOverTheSceneForEveryBlend) {
    engine::ParticleDefinition burst;
    burst.maxParticles = 12;
    burst.emissionRate = 1000;
    burst.life = 5;
    burst.speed = 20;
    burst.angleVar = 180;
    burst.startSize = 20;
    burst.startColor = {1, 0.6f, 0.2f, 1};
    burst.endColor = {1, 0.6f, 0.2f, 1};
    burst.blend = engine::BlendFunc::additive();
    burst.textureFileName = "disc.png";
    const struct {
        const char* what;
        engine::BlendFunc blend;  // (additive: the burst)
    } cases[] = {{"additive burst", engine::BlendFunc::additive()},
                 {"additive", {1, 1}},
                 {"multiply", {0x306, 0}},  // DST_COLOR, ZERO
                 {"screen", {1, 0x301}},    // ONE, ONE_MINUS_SRC_COLOR
                 {"premultiplied", engine::BlendFunc::premultiplied()}};
    auto& d = engine::Director::instance();
    d.reset();
    d.setView(std::make_unique<engine::View>("fade", engine::Size(kSize, kSize)));
    d.setRenderer(renderer_.get());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        engine::Scene* scene = engine::Scene::create();
        Sprite* white = at(Sprite::create("white.png"), kSize / 2.0f, kSize / 2.0f);
        white->setScale(kSize / 32.0f);
        scene->addChild(white);
        if (std::string(c.what) == "additive burst") {
            engine::ParticleSystem* stars = engine::ParticleSystem::createWithDefinition(burst);
            stars->setPosition(kSize / 2.0f, kSize / 2.0f);
            scene->addChild(stars);
        } else {
            Sprite* s = at(Sprite::create("disc.png"), kSize / 2.0f, kSize / 2.0f);
            s->setColor({255, 150, 60});
            s->setBlendFunc(c.blend);
            scene->addChild(s);
        }
        d.runWithScene(scene);
        for (int i = 0; i < 6; ++i) d.mainLoop(1 / 60.0f);
        d.replaceScene(engine::Scene::create(), 1.0f);
        for (int i = 0; i < 15; ++i) d.mainLoop(1 / 60.0f);  // a quarter in: black at about half
        Frame fade;
        fade.width = fade.height = kSize;
        ASSERT_TRUE(renderer_->readPixels(fade.rgba));
        // the same scene as it stands, drawn as it is with the black over it
        float p = 0;
        for (int i = 0; i < 15; ++i) p += 1 / 60.0f;
        const auto black = static_cast<std::uint8_t>(std::clamp(p * 2, 0.0f, 1.0f) * 255);
        renderer_->beginFrame();
        scene->visit(*renderer_, engine::Affine::identity(), true);
        const engine::Vec2 corners[4] = {{0, 0}, {kSize, 0}, {0, kSize}, {kSize, kSize}};
        renderer_->drawSolid(corners, {0, 0, 0, black});
        renderer_->endFrame();
        Frame under;
        under.width = under.height = kSize;
        ASSERT_TRUE(renderer_->readPixels(under.rgba));
        int worst = 0;
        for (std::size_t i = 0; i < under.rgba.size(); ++i)
            if (i % 4 != 3) worst = std::max(worst, std::abs(int(under.rgba[i]) - int(fade.rgba[i])));
        EXPECT_LE(worst, 2) << "at the middle " << str(fade.at(kSize / 2, kSize / 2)) << ", under black "
                            << str(under.at(kSize / 2, kSize / 2));
        d.reset();
    }
    d.setRenderer(nullptr);
}

TEST_F(RenderTest, RotationTurnsClockwiseAboutTheAnchor) {
    // centre anchor: turned 90 degrees clockwise the green right half points down
    Sprite* centre = add(at(Sprite::create("marker.png"), 24, 60));
    centre->setRotation(90);
    // bottom-left anchor: the picture swings down around its corner, below the anchor point
    Sprite* corner = add(at(Sprite::create("marker.png"), 60, 60));
    corner->setAnchorPoint({0, 0});
    corner->setRotation(90);
    Frame f = draw();
    EXPECT_PIXEL(f, 24, 68, kRed);
    EXPECT_PIXEL(f, 24, 52, kGreen);
    EXPECT_PIXEL(f, 62, 54, kRed);  // the red half lies just below the anchor
    EXPECT_PIXEL(f, 74, 54, kRed);  // its 16 px height now runs to the right
    EXPECT_PIXEL(f, 78, 54, kBlack);
    EXPECT_PIXEL(f, 62, 38, kGreen);
    EXPECT_PIXEL(f, 62, 64, kBlack);  // nothing above the anchor any more
    expectGolden("rotation_anchor", f);
}

TEST_F(RenderTest, FlipsMirrorThePictureInPlace) {
    struct Case {
        bool x, y;
        float px, py;
    } cases[] = {{false, false, 24, 72}, {true, false, 72, 72}, {false, true, 24, 24}, {true, true, 72, 24}};
    for (auto& c : cases) {
        Sprite* s = add(at(Sprite::create("marker.png"), c.px, c.py));
        s->setFlippedX(c.x);
        s->setFlippedY(c.y);
    }
    Frame f = draw();
    // unflipped: red left, green right with yellow at its top
    EXPECT_PIXEL(f, 16, 72, kRed);
    EXPECT_PIXEL(f, 32, 78, kYellow);
    // flipped in x: red right
    EXPECT_PIXEL(f, 80, 72, kRed);
    EXPECT_PIXEL(f, 64, 78, kYellow);
    // flipped in y: yellow at the bottom
    EXPECT_PIXEL(f, 32, 18, kYellow);
    EXPECT_PIXEL(f, 32, 28, kGreen);
    // both
    EXPECT_PIXEL(f, 64, 18, kYellow);
    EXPECT_PIXEL(f, 80, 24, kRed);
    expectGolden("flip", f);
}

TEST_F(RenderTest, EqualZDrawsInInsertionOrderAndNegativeZBeforeTheParent) {
    Sprite* parent = add(at(Sprite::create("red.png"), 40, 48));
    // behind the parent, peeking out to the right
    Sprite* behind = Sprite::create("green.png");
    behind->setPosition(40, 20);
    parent->addChild(behind, -1);
    // two children at z 0: the later one is on top where they overlap
    Sprite* first = Sprite::create("yellow.png");
    first->setPosition(0, 40);
    parent->addChild(first, 0);
    Sprite* second = Sprite::create("white.png");
    second->setPosition(12, 40);
    parent->addChild(second, 0);
    // a sibling of the parent drawn later but with lower z: under it
    Sprite* under = Sprite::create("blue.png");
    under->setScale(0.25f);
    under->setPosition(24, 24);
    root_->addChild(under, -5);
    Frame f = draw();
    EXPECT_PIXEL(f, 40, 32, kRed);    // parent over the negative-z child
    EXPECT_PIXEL(f, 70, 32, kGreen);  // the child shows where the parent is not
    EXPECT_PIXEL(f, 26, 72, kWhite);  // overlap of the two z-0 children: the later one
    EXPECT_PIXEL(f, 11, 72, kYellow);
    EXPECT_PIXEL(f, 13, 13, kBlue);  // only its corner outside the parent
    EXPECT_PIXEL(f, 24, 32, kRed);
    expectGolden("z_order", f);
}

TEST_F(RenderTest, AStencilMovingOverStillContentRevealsOnlyWhereItIs) {
    add(at(Sprite::create("gray.png"), 48, 48));
    Sprite* disc = at(Sprite::create("disc.png"), 24, 48);
    auto* clip = engine::ClippingNode::create(disc);
    clip->setAlphaThreshold(0.5f);
    clip->addChild(at(Sprite::create("stripes.png"), 48, 48));
    add(clip);
    Frame left = draw();
    EXPECT_PIXEL(left, 20, 48, (Color4B{200, 0, 200, 255}));  // stripe x 16..23, inside the disc
    EXPECT_PIXEL(left, 72, 48, (Color4B{90, 90, 90, 255}));
    EXPECT_PIXEL(left, 24, 80, (Color4B{90, 90, 90, 255}));  // above the disc
    disc->setPosition(72, 48);
    Frame right = draw();
    EXPECT_PIXEL(right, 20, 48, (Color4B{90, 90, 90, 255}));  // nothing left behind
    EXPECT_PIXEL(right, 76, 48, kWhite);                      // stripe 72..79
    expectGolden("stencil_left", left);
    expectGolden("stencil_right", right);
}

TEST_F(RenderTest, NestedClippingIntersectsAndAnInvertedLevelCutsAHole) {
    add(at(Sprite::create("gray.png"), 48, 48));
    // outer: a 64 x 64 square in the middle
    Sprite* square = Sprite::create("white.png");
    square->setScale(2);
    square->setPosition(48, 48);
    auto* outer = engine::ClippingNode::create(square);
    // inner, inverted: a hole in the shape of the disc at the square's right edge
    auto* inner = engine::ClippingNode::create(at(Sprite::create("disc.png"), 80, 48));
    inner->setInverted(true);
    inner->setAlphaThreshold(0.5f);
    inner->addChild(at(Sprite::create("blue.png"), 48, 48));
    outer->addChild(inner);
    add(outer);
    Frame f = draw();
    EXPECT_PIXEL(f, 30, 48, kBlue);                       // inside outer, outside the hole
    EXPECT_PIXEL(f, 74, 48, (Color4B{90, 90, 90, 255}));  // in the hole
    EXPECT_PIXEL(f, 90, 48, (Color4B{90, 90, 90, 255}));  // outside the outer square
    EXPECT_PIXEL(f, 48, 88, (Color4B{90, 90, 90, 255}));
    // after the clipping ends, drawing is unclipped again
    add(at(Sprite::create("yellow.png"), 84, 84));
    Frame g = draw();
    EXPECT_PIXEL(g, 90, 90, kYellow);
    expectGolden("nested_clipping", f);
}

// Played in a window, frames go straight into the window's letterboxed rectangle: at the device's size the
// same pixels as the device framebuffer; at half size the same screen scaled, clipping (stencil and
// scissor) in place and the bars black.
TEST_F(RenderTest, TheWindowTargetDrawsTheSameScreenIntoItsRectangle) {
    add(at(Sprite::create("gray.png"), 48, 48));
    auto* clip = engine::ClippingNode::create(at(Sprite::create("disc.png"), 24, 48));
    clip->setAlphaThreshold(0.5f);
    clip->addChild(at(Sprite::create("blue.png"), 48, 48));
    add(clip);
    auto* view = engine::ScrollView::create();  // a 32 x 32 view at (56, 8): only that much of red shows
    view->setContentSize({32, 32});
    view->setInnerContainerSize({32, 32});
    view->setPosition(56, 8);
    view->addChild(at(Sprite::create("red.png"), 16, 16));
    view->getInnerContainer()->getChildren().back()->setScale(3);
    add(view);
    Frame device = draw();

    platform::GlRenderer window({kSize, kSize}, {kSize, kSize}, platform::GlRenderer::Target::Window);
    std::string err;
    ASSERT_TRUE(window.init(err)) << err;
    if (window.target() != platform::GlRenderer::Target::Window) GTEST_SKIP() << "the window has no stencil";
    auto drawInto = [&](const platform::Letterbox& box) { return drawIntoWindow(window, box); };
    Frame whole = drawInto({0, 0, kSize, kSize});
    ASSERT_EQ(whole.rgba.size(), device.rgba.size());
    int differ = 0;
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) differ += !near(whole.at(x, y), device.at(x, y), 1);
    EXPECT_EQ(differ, 0);

    // half size, in the window's top-right quarter (window points, y down)
    drawInto({48, 0, 48, 48});
    window.setWindowArea(kSize, kSize, {0, 0, kSize, kSize});  // read the whole window back
    Frame all;
    all.width = all.height = kSize;
    ASSERT_TRUE(window.readPixels(all.rgba));
    auto scaled = [&](int x, int y) { return all.at(48 + x / 2, 48 + y / 2); };
    EXPECT_TRUE(near(scaled(16, 48), kBlue)) << str(scaled(16, 48));              // inside the disc
    EXPECT_TRUE(near(scaled(40, 80), {90, 90, 90, 255})) << str(scaled(40, 80));  // outside it
    EXPECT_TRUE(near(scaled(72, 24), kRed)) << str(scaled(72, 24));               // inside the view
    EXPECT_TRUE(near(scaled(72, 52), {90, 90, 90, 255})) << str(scaled(72, 52));  // red cut off above it
    EXPECT_TRUE(near(scaled(48, 30), {90, 90, 90, 255})) << str(scaled(48, 30));  // and left of it
    EXPECT_TRUE(near(all.at(20, 20), kBlack)) << "bar: " << str(all.at(20, 20));
    EXPECT_TRUE(near(all.at(20, 80), kBlack)) << "bar: " << str(all.at(20, 80));
}

// A window whose driver does not tell its back buffer's age shows its first frame straight from the window
// (start-up does not wait for a framebuffer); from then on frames go into the device framebuffer, which keeps
// them for drawing only what changed: drawn whole there once, then kept.
TEST_F(RenderTest, AWindowWithoutBufferAgeMovesToTheDeviceFramebufferAfterItsFirstFrame) {
    add(at(Sprite::create("gray.png"), 48, 48));
    add(at(Sprite::create("red.png"), 24, 24));
    Frame device = draw();

    platform::GlRenderer window({kSize, kSize}, {kSize, kSize}, platform::GlRenderer::Target::Window);
    std::string err;
    ASSERT_TRUE(window.init(err)) << err;
    if (window.target() != platform::GlRenderer::Target::Window) GTEST_SKIP() << "the window has no stencil";
    const platform::Letterbox box{0, 0, kSize, kSize};
    auto drawn = [&] { return drawIntoWindow(window, box); };
    auto same = [&](const Frame& f) {
        int differ = 0;
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x) differ += !near(f.at(x, y), device.at(x, y), 1);
        return differ;
    };
    EXPECT_EQ(same(drawn()), 0);
    window.present(kSize, kSize, box);
    if (window.target() == platform::GlRenderer::Target::Window)
        GTEST_SKIP() << "the driver tells its buffer age";
    EXPECT_EQ(window.surface().age, 0);  // nothing there yet: the next frame is drawn whole
    EXPECT_EQ(same(drawn()), 0);
    window.present(kSize, kSize, box);
    EXPECT_EQ(window.surface().age, 1);
}

// A window that keeps its pixels (a page's canvas with a preserved drawing buffer) is drawn into straight,
// frame after frame: whole at first and after its pixels were lost, then only what changed; a frame where
// nothing changed makes no draw call, and the window still shows the same screen.
TEST_F(RenderTest, AWindowThatKeepsItsPixelsGetsOnlyWhatChangedAndAStillFrameDrawsNothing) {
    add(at(Sprite::create("gray.png"), 48, 48));
    Sprite* red = at(Sprite::create("red.png"), 24, 24);
    add(red);
    platform::GlRenderer window({kSize, kSize}, {kSize, kSize}, platform::GlRenderer::Target::Window);
    window.setWindowKeepsPixels(true);
    std::string err;
    ASSERT_TRUE(window.init(err)) << err;
    if (window.target() != platform::GlRenderer::Target::Window) GTEST_SKIP() << "the window has no stencil";
    const platform::Letterbox box{0, 0, kSize, kSize};
    window.setWindowArea(kSize, kSize, box);
    engine::DamageTracker tracker;
    auto frame = [&] {
        tracker.begin(window, {kSize, kSize});
        root_->visit(tracker, engine::Affine::identity(), true);
        tracker.finish();
        window.present(kSize, kSize, box);
        Frame f;
        f.width = f.height = kSize;
        EXPECT_TRUE(window.readPixels(f.rgba));
        return f;
    };
    auto differ = [&](const Frame& f, const Frame& g) {
        int n = 0;
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x) n += !near(f.at(x, y), g.at(x, y), 1);
        return n;
    };

    EXPECT_EQ(window.surface().age, 0);
    Frame first = frame();
    EXPECT_EQ(differ(first, draw()), 0);
    EXPECT_EQ(window.target(), platform::GlRenderer::Target::Window);  // no framebuffer to copy from
    EXPECT_EQ(window.surface().age, 1);

    Frame still = frame();
    EXPECT_EQ(window.stats().drawCalls, 0);
    EXPECT_EQ(window.lastFill(), 0.0);
    EXPECT_EQ(differ(still, first), 0);

    red->setPosition(60, 30);
    Frame moved = frame();
    EXPECT_GT(window.stats().drawCalls, 0);
    EXPECT_LT(window.lastFill(), 0.9);  // the red square's old and new places, not the screen
    EXPECT_EQ(differ(moved, draw()), 0);

    window.windowPixelsLost();  // a resized canvas starts out empty
    EXPECT_EQ(window.surface().age, 0);
    EXPECT_EQ(differ(frame(), draw()), 0);
    EXPECT_GT(window.lastFill(), 0.9);
}

// The linked shader program is kept on disk: the next start takes it from there; a damaged file, or one
// made by another driver, is passed over, the program compiled and the file written afresh.
TEST_F(RenderTest, TheShaderProgramIsKeptBetweenStartsAndABadCacheIsRebuilt) {
    std::string cache = pictures_ + "gl-program.bin";
    std::filesystem::remove(cache);
    auto start = [&] {
        renderer_ =
            std::make_unique<platform::GlRenderer>(engine::Size(kSize, kSize), engine::Size(kSize, kSize));
        renderer_->setProgramCache(cache);
        std::string err;
        EXPECT_TRUE(renderer_->init(err)) << err;
        return renderer_->programFromCache();
    };
    EXPECT_FALSE(start());
    if (!std::filesystem::exists(cache)) GTEST_SKIP() << "the driver gives no program binaries";
    EXPECT_TRUE(start());
    add(at(Sprite::create("red.png"), 48, 48));
    EXPECT_PIXEL(draw(), 48, 48, kRed);

    auto rewrite = [&](const std::function<void(std::string&)>& change) {
        std::ifstream in(cache, std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        in.close();
        change(bytes);
        std::ofstream(cache, std::ios::binary | std::ios::trunc) << bytes;
    };
    rewrite([](std::string& b) {  // the program's own bytes damaged
        for (std::size_t i = b.size() / 2; i < b.size(); ++i) b[i] = static_cast<char>(b[i] ^ 0x5a);
    });
    EXPECT_FALSE(start());
    EXPECT_PIXEL(draw(), 48, 48, kRed);
    EXPECT_TRUE(start());  // written afresh
    rewrite([](std::string& b) { b.insert(b.find('\n') + 1, "another driver "); });
    EXPECT_FALSE(start());
    rewrite([](std::string& b) { b.resize(b.size() / 3); });  // cut short
    EXPECT_FALSE(start());
    EXPECT_PIXEL(draw(), 48, 48, kRed);
    // A good file with 200 MB after it (taking no room on the disk) is no file the game wrote: it is not
    // read, and written afresh.
    EXPECT_TRUE(start());
    std::filesystem::resize_file(cache, 200u << 20);
    EXPECT_FALSE(start());
    EXPECT_LT(std::filesystem::file_size(cache), 1u << 20);
    EXPECT_TRUE(start());
}

TEST_F(RenderTest, ProgressBarFillsAlongItsRotatedAxis) {
    auto* bar = engine::ProgressBar::create("bar.png", 50);
    bar->setPosition(48, 48);
    bar->setRotation(90);  // its left end now at the top
    add(bar);
    auto* level = engine::ProgressBar::create("bar.png", 75);
    level->setPosition(48, 12);
    add(level);
    Frame f = draw();
    // texel i of the bar is 60 + 3 i; the rotated bar's left end is at the top (y 80)
    EXPECT_PIXEL(f, 48, 72, (Color4B{81, 180, 60, 255}));
    EXPECT_PIXEL(f, 48, 50, (Color4B{147, 180, 60, 255}));
    EXPECT_PIXEL(f, 48, 40, kBlack);                        // past 50 percent: empty
    EXPECT_PIXEL(f, 62, 12, (Color4B{198, 180, 60, 255}));  // texel 46 from the left end at x 16
    EXPECT_PIXEL(f, 74, 12, kBlack);
    expectGolden("progress_rotated", f);
}

TEST_F(RenderTest, LabelWithOutlineDrawsAtItsMeasuredSize) {
    add(at(Sprite::create("gray.png"), 48, 48));
    auto* label = engine::Label::createWithSystemFont("Hi!", "", 36);
    label->enableOutline({200, 0, 0, 255}, 3);
    label->setPosition(48, 48);
    add(label);
    Frame f = draw();
    engine::Rect box = label->getBoundingBox();
    int red = 0, white = 0, outside = 0;
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            Color4B c = f.at(x, y);
            bool inBox = box.containsPoint({x + 0.5f, y + 0.5f});
            if (near(c, {200, 0, 0, 255}, 10)) ++red;
            if (near(c, kWhite, 10)) ++white;
            if (!inBox && !near(c, {90, 90, 90, 255}, 2)) ++outside;
        }
    EXPECT_GT(red, 40);
    EXPECT_GT(white, 40);
    EXPECT_EQ(outside, 0) << "text drawn outside the label's measured box";
    expectGolden("label_outline", f);
}

TEST_F(RenderTest, ThreeHundredSpritesOfThreePicturesInMixedZShareOneDrawCall) {
    const char* names[] = {"red.png", "green.png", "yellow.png"};
    for (int i = 0; i < 300; ++i) {
        Sprite* s = Sprite::create(names[i % 3]);
        s->setPosition(static_cast<float>((i * 7) % 96), static_cast<float>((i * 13) % 96));
        root_->addChild(s, (i * 5) % 11 - 5);
    }
    draw();
    EXPECT_LE(renderer_->stats().drawCalls, 3);
    EXPECT_EQ(renderer_->stats().pages, 1);
}

TEST_F(RenderTest, PicturesNoSceneUsesAreReleasedAndTheirPageWithThem) {
    std::size_t empty = renderer_->stats().textureBytes;
    Sprite* kept = add(at(Sprite::create("red.png"), 20, 20));
    add(at(Sprite::create("green.png"), 60, 60));
    draw();
    EXPECT_EQ(renderer_->stats().pictures, 2);
    EXPECT_GT(renderer_->stats().textureBytes, empty);
    // nothing drawn since the next frame: only what `keep` names stays
    renderer_->releaseUnused({kept->getTexture()}, renderer_->frameNumber() + 1);
    EXPECT_EQ(renderer_->stats().pictures, 1);
    EXPECT_EQ(renderer_->stats().pages, 1);
    renderer_->releaseUnused({}, renderer_->frameNumber() + 1);
    EXPECT_EQ(renderer_->stats().pictures, 0);
    EXPECT_EQ(renderer_->stats().pages, 0);
    EXPECT_EQ(renderer_->stats().textureBytes, empty);
    // and drawing again loads them afresh
    Frame f = draw();
    EXPECT_PIXEL(f, 20, 20, kRed);
}

// When another scene is shown, what the last one drew goes unless the new one holds it too; a large picture
// that a hidden node keeps goes once it has not been drawn for a while, and loads again when it is drawn.
TEST_F(RenderTest, PicturesGoWhenAnotherSceneIsShownAndLargeUnseenOnesAfterAWhile) {
    writePicture("wide.png", 600, 8, [](int, int) {
        return Color4B{0, 0, 255, 255};
    });  // a texture of its own
    auto drawScene = [&](engine::Scene* s) {
        renderer_->beginFrame();
        s->visit(*renderer_, engine::Affine::identity(), true);
        renderer_->endFrame();
    };
    engine::Scene* first = engine::Scene::create();
    first->retain();
    first->addChild(at(Sprite::create("red.png"), 20, 20));
    first->addChild(at(Sprite::create("green.png"), 60, 60));
    drawScene(first);
    engine::Scene* second = engine::Scene::create();
    second->retain();
    second->addChild(at(Sprite::create("red.png"), 20, 20));
    Sprite* wide = at(Sprite::create("wide.png"), 48, 48);
    second->addChild(wide);
    EXPECT_EQ(renderer_->stats().pictures, 2);
    renderer_->sceneShown(*second);
    EXPECT_EQ(renderer_->stats().pictures, 1);  // green went, red stays
    drawScene(second);
    EXPECT_EQ(renderer_->stats().pictures, 2);

    wide->setVisible(false);
    for (int i = 0; i < 5; ++i) drawScene(second);
    std::set<const engine::Texture*> held;
    platform::GlRenderer::collectPictures(second, held);
    std::uint64_t now = renderer_->frameNumber();
    ASSERT_GT(now, 6u);
    renderer_->releaseUnused(held, now, now - 6);  // drawn 5 frames ago, inside the 6 allowed: stays
    EXPECT_EQ(renderer_->stats().pictures, 2);
    renderer_->releaseUnused(held, now, now - 4);
    EXPECT_EQ(renderer_->stats().pictures, 1);  // red, held and on a shared page, stays
    wide->setVisible(true);
    root_->addChild(second);
    Frame f = draw();
    EXPECT_PIXEL(f, 48, 48, kBlue);
    EXPECT_PIXEL(f, 20, 20, kRed);
    first->release();
    second->release();
}

// A page's texture is only as tall as its pictures need and grows when more come, keeping what it held.
TEST_F(RenderTest, APageGrowsForMorePicturesAndKeepsWhatItHeld) {
    writePicture("tall.png", 8, 300, [](int, int) { return Color4B{0, 255, 0, 255}; });
    add(at(Sprite::create("red.png"), 20, 20));
    EXPECT_PIXEL(draw(), 20, 20, kRed);
    std::size_t before = renderer_->stats().textureBytes;
    add(at(Sprite::create("tall.png"), 70, 48));  // 300 rows more: the page must grow
    draw();
    Frame f = draw();  // (in the frame that grew it, red was drawn before)
    EXPECT_EQ(renderer_->stats().pages, 1);
    EXPECT_GT(renderer_->stats().textureBytes, before);
    EXPECT_PIXEL(f, 20, 20, kRed);
    EXPECT_PIXEL(f, 70, 10, kGreen);
    EXPECT_PIXEL(f, 70, 90, kGreen);
}

TEST_F(RenderTest, APictureWhosePixelsWillNotDecodeDrawsNothingAndIsLoggedOnce) {
    static std::vector<std::string> lines;
    lines.clear();
    engine::setLogSink([](engine::LogLevel, const std::string& m) { lines.push_back(m); });
    add(at(Sprite::create("broken.png"), 48, 48));
    add(at(Sprite::create("yellow.png"), 10, 10));
    draw();
    Frame f = draw();
    engine::setLogSink(nullptr);
    EXPECT_PIXEL(f, 48, 48, kBlack);
    EXPECT_PIXEL(f, 10, 10, kYellow);
    int mentions = 0;
    for (auto& l : lines) mentions += l.find("broken.png") != std::string::npos;
    EXPECT_EQ(mentions, 1);
}

// The decoder reads a picture's size first and refuses one larger than the game draws before it allocates or
// decodes a row (a 16000 x 16000 picture would be a gigabyte of pixels).
TEST_F(RenderTest, ThePngReaderRefusesAPictureLargerThanTheGameDrawsByItsHeader) {
    const std::string huge = pictures_ + "huge.png";
    writePngHeader(huge, 16000, 16000);
    int w = 0, h = 0;
    std::vector<std::uint8_t> px;
    EXPECT_EQ(platform::readPng(huge, w, h, px),
              "cannot read '" + huge +
                  "': 16000 x 16000 pixels, more than the game draws (at most 4096 a side and 16 MB)");
    EXPECT_TRUE(px.empty());
    EXPECT_EQ(px.capacity(), 0u);
}

}  // namespace
}  // namespace e2e
