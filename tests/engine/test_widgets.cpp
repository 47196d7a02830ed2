// Buttons, scroll views, progress bars and clipping nodes: what they do with touches and time, and the
// geometry they hand to the renderer.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <vector>

#include "EngineFixture.h"
#include "engine/action/Action.h"
#include "engine/core/Json.h"
#include "engine/input/Events.h"
#include "engine/resources/Resources.h"
#include "engine/scene/Button.h"
#include "engine/scene/ClippingNode.h"
#include "engine/scene/ProgressBar.h"
#include "engine/scene/ScrollView.h"
#include "engine/scene/Sprite.h"

using namespace engine;

namespace {

// Writes the header of a PNG of that size (the engine reads only the header).
void writePng(const std::string& path, int w, int h) {
    unsigned char sig[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
    std::ofstream f(path, std::ios::binary);
    f.write(reinterpret_cast<const char*>(sig), sizeof sig);
    // Width and height go out most significant byte first, as PNG stores them: a width of 200
    // gives 0, 0, 0, 200.
    unsigned char dims[] = {static_cast<unsigned char>(w >> 24),
                            static_cast<unsigned char>(w >> 16),
                            static_cast<unsigned char>(w >> 8),
                            static_cast<unsigned char>(w),
                            static_cast<unsigned char>(h >> 24),
                            static_cast<unsigned char>(h >> 16),
                            static_cast<unsigned char>(h >> 8),
                            static_cast<unsigned char>(h),
                            8,
                            6,
                            0,
                            0,
                            0,
                            0,
                            0,
                            0,
                            0};
    f.write(reinterpret_cast<const char*>(dims), sizeof dims);
}

// Records what a draw pass asks for.
struct RecordingRenderer : NullRenderer {
    // One entry per call in the order made, so a test can check nesting; the closing calls are
    // logged with a leading slash.
    std::vector<std::string> calls;
    std::vector<Rect> scissors;
    // Holds the vertices of the latest drawQuads call only, four per quad; each call overwrites
    // the one before.
    std::vector<QuadVertex> lastQuad;
    void drawQuads(const Texture* t, const QuadVertex* v, std::size_t n, BlendFunc b) override {
        // The base class still gets the call, so whatever it does for a draw keeps working under
        // the recording.
        NullRenderer::drawQuads(t, v, n, b);
        calls.push_back("quads");
        lastQuad.assign(v, v + n * 4);
    }
    void pushScissor(const Rect& r) override {
        calls.push_back("scissor");
        scissors.push_back(r);
    }
    void popScissor() override { calls.push_back("/scissor"); }
    void beginStencil(float, bool) override { calls.push_back("stencil"); }
    void beginStencilContent() override { calls.push_back("content"); }
    void endStencil() override { calls.push_back("/stencil"); }
};

// Base for the widget tests: small pictures written to a temporary folder, a layer in the running
// scene to hang widgets on, and touches sent straight to the dispatcher.
class WidgetTest : public EngineTest {
  protected:
    void SetUp() override {
        // Must run first, because the layer is added to the base fixture's scene below.
        EngineTest::SetUp();
        // The process id in the name keeps test processes running side by side from deleting each
        // other's pictures.
        dir = std::filesystem::temp_directory_path() / ("widgets-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        writePng((dir / "btn.png").string(), 100, 50);
        writePng((dir / "bar.png").string(), 200, 20);
        writePng((dir / "mask.png").string(), 40, 40);
        Resources::instance().setSearchPaths({dir.string()});
        // Pictures are looked up by bare name, so anything cached under the same names by an
        // earlier test is dropped.
        Resources::instance().clearCache();
        layer = Layer::create();
        scene->addChild(layer);
    }
    void TearDown() override {
        // The base shuts down first, while the picture folder still exists.
        EngineTest::TearDown();
        std::filesystem::remove_all(dir);
    }
    // Where the previous touch event was; touch() reads it to fill in the next event's previous
    // location.
    Vec2 last;
    // Sends one event of a single finger: phase 0 puts it down, 1 moves it, 2 lifts it. The id
    // stays 0, so successive calls form one touch and must come in that order.
    void touch(int phase, Vec2 p) {
        Touch t;
        t.id = 0;
        t.location = p;
        // A new touch has no earlier point, so it starts with no movement instead of a jump from
        // where the last touch ended.
        t.previous = phase == 0 ? p : last;
        last = p;
        Director::instance().getEventDispatcher().dispatchTouch(phase, t);
    }
    // Makes a 100 by 50 button that adds one to the counter at each click. The callback keeps the
    // pointer, so the counter must outlive the button's touches. The caller adds the button to the
    // tree.
    Button* button(Vec2 at, int* clicks) {
        Button* b = Button::create("btn.png", "btn.png");
        b->setPosition(at);
        b->addClickEventListener([clicks](Button*) { ++*clicks; });
        return b;
    }
    std::filesystem::path dir;
    Layer* layer = nullptr;
};

}  // namespace

TEST_F(WidgetTest, ButtonClicksOnlyWhenTheTouchEndsOnIt) {
    int clicks = 0;
    Button* b = button({200, 200}, &clicks);
    layer->addChild(b);
    touch(0, {200, 200});
    EXPECT_TRUE(b->isHighlighted());
    // Sliding off drops the highlight before the finger lifts, and the lift out there must not
    // count as a click.
    touch(1, {400, 400});
    EXPECT_FALSE(b->isHighlighted());
    touch(2, {400, 400});
    EXPECT_EQ(clicks, 0);
    touch(0, {200, 200});
    touch(1, {400, 400});
    touch(1, {210, 205});  // back on it before lifting
    touch(2, {210, 205});
    EXPECT_EQ(clicks, 1);
}

TEST_F(WidgetTest, HiddenParentOrUntouchableButtonLetsTouchesThrough) {
    int clicks = 0, below = 0;
    // A listener on the layer beneath the button claims whatever reaches it, so its counter shows
    // which touches the button let through.
    auto l = EventListenerTouchOneByOne::create();
    l->onTouchBegan = [&](Touch*, Event*) {
        ++below;
        return true;
    };
    Director::instance().getEventDispatcher().addEventListenerWithSceneGraphPriority(l, layer);
    Node* holder = Node::create();
    layer->addChild(holder);
    Button* b = button({200, 200}, &clicks);
    holder->addChild(b);
    // The button lies above the layer and is asked first; by claiming the touch it keeps the
    // layer's counter at 0.
    touch(0, {200, 200});
    touch(2, {200, 200});
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(below, 0);  // swallowed
    holder->setVisible(false);
    touch(0, {200, 200});
    touch(2, {200, 200});
    holder->setVisible(true);
    b->setTouchEnabled(false);
    touch(0, {200, 200});
    touch(2, {200, 200});
    EXPECT_EQ(clicks, 1);
    // One touch came through while the parent was hidden and one while the button was disabled.
    EXPECT_EQ(below, 2);
}

// A horizontal scroll view over ten buttons. The view is 768 wide and its content 1500, so the
// inner container's x runs from 0 (0 percent) to 768 - 1500 = -732 (100 percent).
class ScrollTest : public WidgetTest {
  protected:
    void SetUp() override {
        WidgetTest::SetUp();
        sv = ScrollView::create();
        sv->setContentSize({768, 200});
        sv->setAnchorPoint({0.5f, 0.5f});
        // Centred at 384 with a width of 768, the view spans 0 to 768, so with no scroll a
        // button's x in the container is also its x on the canvas.
        sv->setPosition({384, 100});
        sv->setDirection(ScrollDirection::Horizontal);
        sv->setInnerContainerSize({150 * 10, 200});
        layer->addChild(sv);
        for (int i = 0; i < 10; ++i) {
            // Centres lie at 50, 200, 350 and so on up to 1400; with buttons 100 wide that leaves
            // gaps of 50.
            Button* b = button({50.0f + 150 * i, 100}, &clicks[i]);
            sv->addChild(b);
        }
    }
    ScrollView* sv = nullptr;
    int clicks[10] = {};
};

TEST_F(ScrollTest, ChildrenGoIntoTheInnerContainer) {
    EXPECT_EQ(sv->getInnerContainer()->getChildrenCount(), 10u);
    EXPECT_EQ(sv->getInnerContainerSize().width, 1500);
}

TEST_F(ScrollTest, TapClicksAndDragScrollsWithoutClicking) {
    // A wobble below the threshold still clicks.
    touch(0, {50, 100});
    // Written relative to the threshold, so the test still holds if the constant is tuned.
    touch(1, {50 + ScrollView::kDragThreshold - 2, 100});
    touch(2, {50 + ScrollView::kDragThreshold - 2, 100});
    EXPECT_EQ(clicks[0], 1);
    EXPECT_EQ(sv->getInnerContainer()->getPositionX(), 0);

    touch(0, {350, 100});  // button 2
    touch(1, {330, 100});
    touch(1, {250, 100});
    EXPECT_TRUE(sv->isDragging());
    // The button took the touch at first; a scale of 1 shows that its pressed look was undone once
    // the drag became a scroll.
    EXPECT_FALSE(sv->getInnerContainer()->getChildren()[2]->getScale() != 1);
    touch(2, {250, 100});
    EXPECT_EQ(clicks[2], 0);
    // The finger went 100 to the left, and the check allows almost 10 of that to be lost on the
    // way.
    EXPECT_LT(sv->getInnerContainer()->getPositionX(), -90);
}

TEST_F(ScrollTest, ButtonScrolledOutOfTheViewTakesNoTouch) {
    sv->jumpToPercentHorizontal(100);  // x = 768 - 1500
    // Button 0 now lies left of the canvas; button 9 sits at 1400 - 732 = 668.
    touch(0, {668, 100});
    touch(2, {668, 100});
    EXPECT_EQ(clicks[9], 1);
    // A point right of the view would be inside a scrolled button if the view did not clip it.
    sv->jumpToPercentHorizontal(0);
    sv->setContentSize({400, 200});
    // Moving the view along with the new width keeps its left edge at 0, so it spans 0 to 400.
    // Left at 384 it would span 184 to 584 and take in the touch at 450.
    sv->setPosition({200, 100});
    touch(0, {450, 100});  // button 3 is at 450 in the container, outside the 400-wide view
    touch(2, {450, 100});
    EXPECT_EQ(clicks[3], 0);
}

TEST_F(ScrollTest, ScrollToPercentIsLinearOverItsDuration) {
    sv->jumpToPercentHorizontal(100);
    EXPECT_FLOAT_EQ(sv->getScrollPercentHorizontal(), 100);
    EXPECT_FLOAT_EQ(sv->getInnerContainer()->getPositionX(), 768 - 1500);
    sv->scrollToPercentHorizontal(0, 2, false);
    // Sixty frames are one second, half of the two-second scroll, so a linear run must stand at 50
    // percent.
    frames(60);
    EXPECT_NEAR(sv->getScrollPercentHorizontal(), 50, 0.01);
    frames(60);
    EXPECT_NEAR(sv->getScrollPercentHorizontal(), 0, 1e-4);
    EXPECT_FALSE(sv->isAutoScrolling());
}

TEST_F(ScrollTest, TapDuringTheGlideClicksAndTheGlideGoesOn) {
    sv->jumpToPercentHorizontal(100);
    sv->scrollToPercentHorizontal(0, 2, false);
    frames(30);
    // After half a second the scroll is at 75 percent, x = -549, which puts button 5 (800 in the
    // container) at 251 on the canvas. Its centre is read from the live box: the origin plus half
    // of 100 by 50.
    Vec2 b5 = sv->getInnerContainer()->getChildren()[5]->getWorldBoundingBox().origin + Vec2{50, 25};
    touch(0, b5);
    touch(2, b5);
    EXPECT_EQ(clicks[5], 1);
    // 30 + 90 frames make up the full two seconds, so a tap that paused or restarted the glide
    // would leave it short of 0.
    frames(90);
    EXPECT_NEAR(sv->getScrollPercentHorizontal(), 0, 1e-4);
}

TEST_F(ScrollTest, FlickGlidesOnAndBouncesBackFromTheEnd) {
    // A quick drag to the right at the left end pulls past it, then springs back to 0.
    touch(0, {300, 100});
    touch(1, {340, 100});
    // A frame between the moves gives the drag a duration as well as a distance.
    frames(1);
    touch(1, {400, 100});
    float pulled = sv->getInnerContainer()->getPositionX();
    EXPECT_GT(pulled, 0);
    EXPECT_LT(pulled, 100);  // the rubber band gives only part of the drag
    touch(2, {400, 100});
    frames(120);
    EXPECT_FLOAT_EQ(sv->getInnerContainer()->getPositionX(), 0);
    // A flick to the left keeps moving after the finger lifts.
    touch(0, {600, 100});
    touch(1, {580, 100});
    frames(1);
    touch(1, {540, 100});
    float atLift = sv->getInnerContainer()->getPositionX();
    touch(2, {540, 100});
    frames(10);
    // The finger is already up, so the further 20 can come only from the glide.
    EXPECT_LT(sv->getInnerContainer()->getPositionX(), atLift - 20);
    // Ten seconds is ample for the glide to end; the container must then rest within its range,
    // -732 to 0.
    frames(600);
    float x = sv->getInnerContainer()->getPositionX();
    EXPECT_GE(x, 768 - 1500);
    EXPECT_LE(x, 0);
}

TEST_F(ScrollTest, ClipsToTheViewAndDumpsItsFields) {
    RecordingRenderer r;
    scene->visit(r, Affine::identity(), true);
    ASSERT_FALSE(r.scissors.empty());
    EXPECT_FLOAT_EQ(r.scissors[0].origin.x, 0);
    EXPECT_FLOAT_EQ(r.scissors[0].size.width, 768);
    EXPECT_FLOAT_EQ(r.scissors[0].size.height, 200);
    // The clip has to be pushed before any button is drawn, or the first ones would escape it.
    EXPECT_EQ(r.calls.front(), "scissor");
    JsonWriter w;
    sv->dump(w);
    EXPECT_NE(w.str().find("\"direction\":\"horizontal\""), std::string::npos) << w.str();
    EXPECT_NE(w.str().find("\"inner\":[1500,200]"), std::string::npos) << w.str();
    EXPECT_NE(w.str().find("\"percent\":0"), std::string::npos) << w.str();
}

TEST_F(WidgetTest, ProgressBarFillsAlongItsRotatedAxis) {
    Sprite* frame = Sprite::create("bar.png");
    frame->setPosition({730, 550});
    frame->setRotation(-90);  // stands upright, so the bar fills upwards
    layer->addChild(frame);
    ProgressBar* bar = ProgressBar::create("bar.png", 0);
    // (100, 10) is the middle of the 200 by 20 frame, so bar and frame cover the same area and
    // turn together.
    bar->setPosition({100, 10});
    frame->addChild(bar);
    bar->setPercent(25);
    Rect f = bar->filledRect();
    EXPECT_FLOAT_EQ(f.size.width, 50);
    RecordingRenderer r;
    scene->visit(r, Affine::identity(), true);
    // The bar is the frame's child and is drawn after it, so the last recorded quad is the fill.
    ASSERT_EQ(r.lastQuad.size(), 4u);
    // Bottom-left and top-left of the fill in canvas: the fill starts at the bottom end and goes 50 up.
    float minY = 1e9, maxY = -1e9;
    for (auto& v : r.lastQuad) {
        minY = std::min(minY, v.pos.y);
        maxY = std::max(maxY, v.pos.y);
    }
    // Upright, the 200 long bar runs from 450 to 650 around y = 550; a quarter of it is 50, so the
    // fill covers 450 to 500.
    EXPECT_NEAR(minY, 550 - 100, 1e-3);
    EXPECT_NEAR(maxY, 550 - 50, 1e-3);
    // Percentages out of range are clamped to 0 and 100, not rejected.
    bar->setPercent(250);
    EXPECT_EQ(bar->getPercent(), 100);
    bar->setPercent(-3);
    EXPECT_EQ(bar->getPercent(), 0);
    JsonWriter w;
    bar->dump(w);
    EXPECT_NE(w.str().find("\"percent\":0"), std::string::npos);
}

TEST_F(WidgetTest, ClippingStencilMovesOnItsOwnWhileTheContentStays) {
    Sprite* stencil = Sprite::create("mask.png");
    // With the anchor at its right edge, the 40 wide stencil at x = 300 starts at 260, the base of
    // the check below.
    stencil->setAnchorPoint({1, 0});
    stencil->setPosition({300, 400});
    ClippingNode* clip = ClippingNode::create(stencil);
    clip->setAlphaThreshold(0);
    Sprite* tape = Sprite::create("bar.png");
    tape->setPosition({500, 410});
    clip->addChild(tape);
    layer->addChild(clip);
    stencil->runAction(MoveBy::create(2, {220, 0}));
    frames(60);
    // Halfway through the two-second move the stencil has gone 110 of its 220, while the tape, 200
    // wide and centred at 500, still starts at 400.
    EXPECT_NEAR(stencil->getWorldBoundingBox().origin.x, 260 + 110, 0.01);
    EXPECT_FLOAT_EQ(tape->getWorldBoundingBox().origin.x, 400);
    frames(60);
    EXPECT_NEAR(stencil->getPositionX(), 520, 1e-3);
    RecordingRenderer r;
    scene->visit(r, Affine::identity(), true);
    // The first quads are the stencil's shape and the second the tape; the content call between
    // them separates mask from picture.
    std::vector<std::string> want{"stencil", "quads", "content", "quads", "/stencil"};
    EXPECT_EQ(r.calls, want);
    JsonWriter w;
    clip->dump(w);
    EXPECT_NE(w.str().find("\"stencil\":{\"type\":\"Sprite\",\"picture\":\"mask.png\""), std::string::npos)
        << w.str();
    // Removing the clipping node stops its stencil's actions.
    clip->removeFromParent();
    EXPECT_EQ(stencil->getNumberOfRunningActions(), 0);
}
