// Node geometry, drawing order, timers and touch dispatch.
#include <vector>

#include "engine/input/Events.h"
#include "engine/scene/Button.h"
#include "engine/scene/Sprite.h"
#include "tests/engine/EngineFixture.h"

using namespace engine;

namespace {

// A node with a size but no picture, not yet attached to a parent; enough for tests that only look
// at geometry.
Node* box(float w, float h) {
    Node* n = Node::create();
    n->setContentSize({w, h});
    return n;
}

// One row of the table below. The expected rectangle is given as x, y, width and height in the
// parent's space, and the rotation in degrees, clockwise.
struct BoxCase {
    const char* name;
    Vec2 anchor;
    float sx, sy, rot;
    Rect expected;
};

class BoundingBox : public EngineTest, public ::testing::WithParamInterface<BoxCase> {};

TEST_P(BoundingBox, UnderAnchorScaleAndRotation) {
    const auto& c = GetParam();
    Node* n = box(100, 50);
    n->setPosition(200, 300);
    n->setAnchorPoint(c.anchor);
    n->setScale(c.sx, c.sy);
    n->setRotation(c.rot);
    Rect b = n->getBoundingBox();
    // Compared with a tolerance because a quarter turn goes through floating-point arithmetic and
    // need not land exactly on whole numbers.
    EXPECT_NEAR(b.origin.x, c.expected.origin.x, 1e-3) << c.name;
    EXPECT_NEAR(b.origin.y, c.expected.origin.y, 1e-3) << c.name;
    EXPECT_NEAR(b.size.width, c.expected.size.width, 1e-3) << c.name;
    EXPECT_NEAR(b.size.height, c.expected.size.height, 1e-3) << c.name;
}

// The node is 100 by 50 with its anchor at (200, 300). Scaled by 2 and 0.5 it is 200 by 25, so a
// top-right anchor puts the origin at 200 - 200 = 0 and 300 - 25 = 275. A scale of -1 extends it
// left from 200 to 100, with the width still positive. A quarter turn about the centre swaps the
// sides to 50 by 100, so the origin is 200 - 25 = 175 and 300 - 50 = 250.
INSTANTIATE_TEST_SUITE_P(
    Table, BoundingBox,
    ::testing::Values(BoxCase{"bottom-left anchor", {0, 0}, 1, 1, 0, {200, 300, 100, 50}},
                      BoxCase{"centre anchor", {0.5f, 0.5f}, 1, 1, 0, {150, 275, 100, 50}},
                      BoxCase{"top-right anchor scaled", {1, 1}, 2, 0.5f, 0, {0, 275, 200, 25}},
                      BoxCase{"negative scale mirrors", {0, 0}, -1, 1, 0, {100, 300, 100, 50}},
                      BoxCase{"quarter turn clockwise", {0.5f, 0.5f}, 1, 1, 90, {175, 250, 50, 100}}));

TEST_F(EngineTest, ClockwiseRotationTurnsRightToDown) {
    Node* n = box(10, 10);
    n->setRotation(90);
    scene->addChild(n);
    Vec2 w = n->convertToWorldSpace({10, 0});
    EXPECT_NEAR(w.x, 0, 1e-4);
    // The y axis points up, so a point 10 to the right of the origin ends up at y = -10 after a
    // clockwise quarter turn.
    EXPECT_NEAR(w.y, -10, 1e-4);
}

// The parent's uneven scale combined with its rotation makes the order of the steps matter: an
// inverse that undid them in the wrong order would not bring the point back. The child's centred
// anchor brings its offset into the chain too.
TEST_F(EngineTest, WorldAndNodeSpaceRoundTrip) {
    Node* parent = box(100, 100);
    parent->setPosition(50, 60);
    parent->setScale(2, 0.75f);
    parent->setRotation(30);
    Node* child = box(10, 10);
    child->setPosition(20, 30);
    child->setAnchorPoint({0.5f, 0.5f});
    parent->addChild(child);
    scene->addChild(parent);
    Vec2 p{123, 456};
    Vec2 back = child->convertToWorldSpace(child->convertToNodeSpace(p));
    EXPECT_NEAR(back.x, p.x, 1e-3);
    EXPECT_NEAR(back.y, p.y, 1e-3);
}

TEST_F(EngineTest, DrawOrderByZThenInsertionWithNegativeZBeforeParent) {
    Node* parent = Node::create();
    scene->addChild(parent);
    std::vector<Node*> kids;
    for (int z : {1, -1, 0, 1, 0}) {
        Node* k = Node::create();
        parent->addChild(k, z);
        kids.push_back(k);
    }
    std::vector<Node*> order;
    parent->collectDrawOrder(order);
    // The child at -1 comes before the parent. After the parent come the two at 0 and then the two
    // at 1, each pair in the order it was added.
    std::vector<Node*> expected = {kids[1], parent, kids[2], kids[4], kids[0], kids[3]};
    EXPECT_EQ(order, expected);
}

// The frames here are a sixtieth of a second, so one second is 60 of them. The first timer would
// fire at frame 60, but it is replaced at frame 30 under the same key, and the new one is due at
// frame 90. The callbacks add 1 and 10, so the total tells which of them ran.
TEST_F(EngineTest, RescheduleOfPendingKeyRestartsFromNow) {
    Node* n = Node::create();
    scene->addChild(n);
    int fired = 0;
    n->scheduleOnce([&](float) { ++fired; }, 1.0f, "k");
    frames(30);
    n->scheduleOnce([&](float) { fired += 10; }, 1.0f, "k");
    frames(59);
    EXPECT_EQ(fired, 0);
    frames(1);
    EXPECT_EQ(fired, 10);
    // Two more seconds show that a one-shot timer does not repeat.
    frames(120);
    EXPECT_EQ(fired, 10);
}

TEST_F(EngineTest, RepeatingTimerFiresEveryIntervalFirstAfterOneInterval) {
    Node* n = Node::create();
    scene->addChild(n);
    std::vector<unsigned long long> at;
    n->schedule([&](float) { at.push_back(Director::instance().frame()); }, 0.8f, "spawn");
    frames(48 * 3);
    // 0.8 seconds is 48 frames. Exact multiples, with no frame gained or lost by the third firing,
    // show that rounding does not build up from one interval to the next.
    EXPECT_EQ(at, (std::vector<unsigned long long>{48, 96, 144}));
}

TEST_F(EngineTest, TimerRemovingItsNodeIsSafeAndStopsIt) {
    Node* n = Node::create();
    scene->addChild(n);
    int fired = 0;
    // The callback takes its own node out of the scene while the timer is still being run. At 0.1
    // seconds a timer left alive would fire about ten times in these 60 frames, so a count of 1
    // shows that it stopped.
    n->schedule(
        [&, n](float) {
            ++fired;
            n->removeFromParent();
        },
        0.1f, "gone");
    frames(60);
    EXPECT_EQ(fired, 1);
}

TEST_F(EngineTest, UnscheduleInsideOwnCallback) {
    Node* n = Node::create();
    scene->addChild(n);
    int fired = 0;
    n->schedule(
        [&, n](float) {
            // The timer cancels itself by key from inside its own call; the current call still
            // completes, and no third one follows although 120 frames leave room for about twenty.
            if (++fired == 2) n->unschedule("r");
        },
        0.1f, "r");
    frames(120);
    EXPECT_EQ(fired, 2);
}

// --- touches
struct Recorder {
    std::vector<std::string> log;
    // Builds a listener that writes "name:event" to the shared log, so that the order across
    // several listeners can be compared in one go. `claim` is what the began callback answers, and
    // `swallow` is whether a claimed touch is kept from those below. The callbacks hold a pointer
    // to this recorder, which must therefore outlive every touch sent to them.
    std::shared_ptr<EventListenerTouchOneByOne> make(const std::string& name, bool claim, bool swallow) {
        auto l = EventListenerTouchOneByOne::create();
        l->setSwallowTouches(swallow);
        l->onTouchBegan = [this, name, claim](Touch*, Event*) {
            log.push_back(name + ":began");
            return claim;
        };
        l->onTouchMoved = [this, name](Touch*, Event*) { log.push_back(name + ":moved"); };
        l->onTouchEnded = [this, name](Touch*, Event*) { log.push_back(name + ":ended"); };
        return l;
    }
};

class TouchTest : public EngineTest {
  protected:
    // Phase 0 begins a touch, 1 moves it and 2 ends it. The id is always 0, so successive calls
    // are the same finger, and a claim made in phase 0 carries over to the later phases.
    void touch(int phase, Vec2 p) {
        Touch t;
        t.id = 0;
        t.location = p;
        Director::instance().getEventDispatcher().dispatchTouch(phase, t);
    }
    void tap(Vec2 p) {
        touch(0, p);
        touch(2, p);
    }
    EventDispatcher& ev() { return Director::instance().getEventDispatcher(); }
};

TEST_F(TouchTest, TopMostNodeIsAskedFirstByZThenInsertion) {
    Recorder r;
    Node* a = Node::create();
    Node* b = Node::create();
    Node* c = Node::create();
    scene->addChild(a, 5);
    scene->addChild(b, 1);
    scene->addChild(c, 5);
    ev().addEventListenerWithSceneGraphPriority(r.make("a", false, false), a);
    ev().addEventListenerWithSceneGraphPriority(r.make("b", false, false), b);
    ev().addEventListenerWithSceneGraphPriority(r.make("c", false, false), c);
    touch(0, {1, 1});
    // Nobody claims the touch, so all three are asked. `a` and `c` share z 5, and `c`, added later
    // and so drawn above, goes first.
    EXPECT_EQ(r.log, (std::vector<std::string>{"c:began", "a:began", "b:began"}));
}

TEST_F(TouchTest, ClaimersGetMovesAndEndSwallowerStopsLowerOnes) {
    Recorder r;
    Node* low = Node::create();
    Node* mid = Node::create();
    Node* top = Node::create();
    scene->addChild(low, 0);
    scene->addChild(mid, 1);
    scene->addChild(top, 2);
    ev().addEventListenerWithSceneGraphPriority(r.make("low", true, false), low);
    ev().addEventListenerWithSceneGraphPriority(r.make("mid", true, true), mid);
    ev().addEventListenerWithSceneGraphPriority(r.make("top", false, false), top);
    touch(0, {1, 1});
    touch(1, {2, 2});
    touch(2, {2, 2});
    // `top` declines, so it hears nothing after the beginning. `mid` claims and swallows, so `low`
    // is not even asked, although it would have claimed.
    EXPECT_EQ(r.log, (std::vector<std::string>{"top:began", "mid:began", "mid:moved", "mid:ended"}));
}

TEST_F(TouchTest, PausedListenersOfANodeDropEventsButNotItsChildren) {
    Recorder r;
    Node* layer = Node::create();
    Node* child = Node::create();
    layer->addChild(child);
    scene->addChild(layer);
    ev().addEventListenerWithSceneGraphPriority(r.make("layer", true, false), layer);
    ev().addEventListenerWithSceneGraphPriority(r.make("child", true, false), child);
    ev().pauseEventListenersForTarget(layer);
    tap({1, 1});
    ev().resumeEventListenersForTarget(layer);
    tap({1, 1});
    // During the pause only the child hears the tap. After the resume both do, the child first
    // since it is drawn over its parent, and neither swallows.
    EXPECT_EQ(r.log, (std::vector<std::string>{"child:began", "child:ended", "child:began", "layer:began",
                                               "child:ended", "layer:ended"}));
}

// A listener added while its node is paused is paused too; a touch claimed before the pause loses its
// moves and end while paused, and after the resume the next touch reaches the listener again.
TEST_F(TouchTest, PauseCoversLaterListenersAndClaimedTouches) {
    Recorder r;
    Node* n = Node::create();
    scene->addChild(n);
    ev().addEventListenerWithSceneGraphPriority(r.make("first", true, false), n);
    touch(0, {1, 1});
    ev().pauseEventListenersForTarget(n);
    ev().addEventListenerWithSceneGraphPriority(r.make("later", true, false), n);
    touch(1, {2, 2});
    touch(2, {2, 2});
    // A fresh tap reaches neither listener: the one added during the pause must not slip through
    // just because it was absent when the pause was set.
    tap({1, 1});
    EXPECT_EQ(r.log, (std::vector<std::string>{"first:began"}));
    ev().resumeEventListenersForTarget(n);
    touch(1, {2, 2});  // the claim ended while paused: no move
    tap({1, 1});
    // Both listeners are on the same node, and the one registered later is asked first.
    EXPECT_EQ(r.log, (std::vector<std::string>{"first:began", "later:began", "first:began", "later:ended",
                                               "first:ended"}));
}

TEST_F(TouchTest, SwallowingButtonOverNonSwallowingLayer) {
    Recorder r;
    Node* layer = Node::create();
    scene->addChild(layer);
    ev().addEventListenerWithSceneGraphPriority(r.make("layer", true, false), layer);
    Button* b = Button::create("missing.png");
    // With no picture to take a size from, the button gets one by hand. The anchor at its corner
    // makes it cover 0 to 100 on both axes.
    b->setContentSize({100, 100});
    b->setAnchorPoint({0, 0});
    int clicks = 0;
    b->addClickEventListener([&](Button*) { ++clicks; });
    scene->addChild(b, 5);
    tap({50, 50});    // on the button: it swallows
    tap({500, 500});  // off the button: the layer gets it
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(r.log, (std::vector<std::string>{"layer:began", "layer:ended"}));
    // A disabled button must let the touch through instead of swallowing it, so the layer's log
    // grows by two entries while the clicks stay at 1. Hiding the button below has the same
    // effect, even with touch enabled again.
    b->setTouchEnabled(false);
    tap({50, 50});
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(r.log.size(), 4u);
    b->setTouchEnabled(true);
    b->setVisible(false);
    tap({50, 50});
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(r.log.size(), 6u);
}

TEST_F(TouchTest, ClickNeedsTheTouchToEndOnTheButton) {
    Button* b = Button::create("missing.png");
    b->setContentSize({100, 100});
    b->setAnchorPoint({0, 0});
    int clicks = 0;
    b->addClickEventListener([&](Button*) { ++clicks; });
    scene->addChild(b);
    // The touch begins on the button, so the button claims it, but it is released at (300, 300),
    // outside the button's 100 by 100.
    touch(0, {50, 50});
    touch(1, {300, 300});
    touch(2, {300, 300});
    EXPECT_EQ(clicks, 0);
}

TEST_F(TouchTest, NoTouchesDuringATransition) {
    Recorder r;
    Scene* next = Scene::create();
    Node* layer = Node::create();
    next->addChild(layer);
    ev().addEventListenerWithSceneGraphPriority(r.make("next", true, false), layer);
    Director::instance().replaceScene(next, 0.5f);
    tap({1, 1});
    // Half a second of fade is 30 frames. The tap sent at its start is dropped and not kept for
    // later, so the log is still empty after them.
    frames(30);
    EXPECT_TRUE(r.log.empty());
    frames(1);
    EXPECT_FALSE(Director::instance().isTransitioning());
    tap({1, 1});
    EXPECT_EQ(r.log.size(), 2u);
}

TEST_F(EngineTest, FadeTimelineRunsBothScenesAndReleasesTheOld) {
    auto& d = Director::instance();
    Node* oldNode = Node::create();
    scene->addChild(oldNode);
    // 60 units in one second is one unit a frame, so a node's position is the number of frames its
    // scene has run.
    oldNode->runAction(MoveBy::create(1, {60, 0}));
    Scene* next = Scene::create();
    Node* newNode = Node::create();
    next->addChild(newNode);
    newNode->runAction(MoveBy::create(1, {60, 0}));
    d.replaceScene(next, 0.5f);
    // The incoming scene counts as the running one from the call itself, not from the end of the
    // fade.
    EXPECT_EQ(d.getRunningScene(), next);
    EXPECT_TRUE(d.isTransitioning());
    frames(15);
    EXPECT_NEAR(oldNode->getPositionX(), 15, 1e-3);  // the old scene still runs
    EXPECT_NEAR(newNode->getPositionX(), 15, 1e-3);  // and the new one counts from its building
    frames(15);
    EXPECT_FALSE(d.isTransitioning());
    EXPECT_EQ(d.getOutgoingScene(), nullptr);
}

TEST_F(EngineTest, ReplaceDuringAFadeFinishesItFirst) {
    auto& d = Director::instance();
    Scene* a = Scene::create();
    d.replaceScene(a, 1.0f);
    frames(10);
    Scene* b = Scene::create();
    d.replaceScene(b, 1.0f);
    // Only 10 of the 60 frames have run, yet `a` is now the outgoing scene: the first fade was
    // completed on the spot and the original scene dropped. The fade to `b` then takes its own
    // full 60 frames.
    EXPECT_EQ(d.getOutgoingScene(), a);
    EXPECT_EQ(d.getRunningScene(), b);
    frames(60);
    EXPECT_EQ(d.getRunningScene(), b);
    EXPECT_FALSE(d.isTransitioning());
}

// The renderer hears once each time the scene shown changes, before that scene's first frame: a fade shows
// the outgoing scene in its first half and the incoming one in its second; a replace without a fade at once.
TEST_F(EngineTest, TheRendererHearsWhenTheSceneShownChanges) {
    struct Recorder : NullRenderer {
        std::vector<const Scene*> shown;
        std::vector<int> atFrame;
        int frame = 0;
        void sceneShown(const Scene& s) override {
            shown.push_back(&s);
            // The call comes before beginFrame has counted the frame, hence the 1 added.
            atFrame.push_back(frame + 1);  // the frame about to be drawn
        }
        void beginFrame() override {
            ++frame;
            NullRenderer::beginFrame();
        }
    } r;
    auto& d = Director::instance();
    Renderer* before = d.getRenderer();
    d.setRenderer(&r);
    frames(1);
    // A newly set renderer is told of the scene already showing, at its first frame.
    ASSERT_EQ(r.shown, (std::vector<const Scene*>{scene}));
    Scene* next = Scene::create();
    d.replaceScene(next, 1.0f);  // 60 frames: the outgoing scene for 30, then the incoming one
    frames(70);
    Scene* third = Scene::create();
    d.replaceScene(third);
    frames(2);
    EXPECT_EQ(r.shown, (std::vector<const Scene*>{scene, next, third}));
    // One frame runs before the fade, so the fade's 30th is frame 31. The 70 frames bring the
    // count to 71, and the scene put in without a fade is announced for the next one, 72.
    EXPECT_EQ(r.atFrame, (std::vector<int>{1, 31, 72}));  // the 30th frame of the fade is its midpoint
    // `r` is a local of this test, so the director must not be left pointing at it.
    d.setRenderer(before);
}

TEST_F(EngineTest, MissingPictureGivesAnEmptySpriteThatDrawsNothing) {
    // A missing picture still yields a usable node, so callers need no null check; it merely has
    // no size and adds no quads.
    Sprite* s = Sprite::create("no-such-picture.png");
    ASSERT_NE(s, nullptr);
    scene->addChild(s);
    EXPECT_EQ(s->getContentSize(), Size(0, 0));
    NullRenderer r;
    Director::instance().drawScene(r);
    EXPECT_EQ(r.quads, 0u);
}

}  // namespace

namespace {
TEST_F(EngineTest, ReorderedNodeDrawsOnTopOfItsEquals) {
    Node* a = Node::create();
    Node* b = Node::create();
    scene->addChild(a, 1);
    scene->addChild(b, 1);
    // Setting the z it already has is not a no-op: the node moves behind its equals in the list,
    // and so is drawn last.
    a->setLocalZOrder(1);
    std::vector<Node*> order;
    scene->collectDrawOrder(order);
    EXPECT_EQ(order, (std::vector<Node*>{scene, b, a}));
}
}  // namespace

namespace {
TEST_F(EngineTest, DuringAFadeOnlyTheIncomingSceneHearsKeys) {
    int oldHeard = 0, newHeard = 0;
    // The counters are captured by reference and must outlive the listeners that are built here.
    auto listen = [](int& count) {
        auto l = EventListenerKeyboard::create();
        l->onKeyReleased = [&count](KeyCode, Event*) { ++count; };
        return l;
    };
    auto& d = Director::instance();
    d.getEventDispatcher().addEventListenerWithSceneGraphPriority(listen(oldHeard), scene);
    Scene* next = Scene::create();
    d.getEventDispatcher().addEventListenerWithSceneGraphPriority(listen(newHeard), next);
    d.replaceScene(next, 1.0f);
    // No frame is run after the replace, so the keys must switch to the incoming scene at once and
    // not at the middle or end of the fade.
    d.getEventDispatcher().keyReleased(KeyCode::Back);
    EXPECT_EQ(oldHeard, 0);
    EXPECT_EQ(newHeard, 1);
}
}  // namespace
