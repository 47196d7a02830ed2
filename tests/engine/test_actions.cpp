// Actions and easings on the virtual clock: values at chosen times, exact landing, composition.
#include <cmath>
#include <functional>

#include "engine/action/Action.h"
#include "engine/scene/Sprite.h"
#include "tests/engine/EngineFixture.h"

using namespace engine;

namespace {

// Each test hangs a node on the fixture's scene, gives it actions and steps the clock in frames of
// a sixtieth of a second, so 0.5 s is 30 frames. The table rows go through one parameterized body:
// build the action, run it for a number of frames, then read a single value off the node. The
// tests after the table step the frames in stages, for what one reading can't show: overshoot,
// callbacks, stopping, removal and scene changes. A node has to be in the running scene before its
// frames count, since actions wait until then.
struct ActionCase {
    const char* name;
    // A factory, not an action: the table's rows are built when the tests are registered, before
    // any fixture is set up, so each test makes its own action inside its body.
    std::function<Action*()> make;
    int frames;
    std::function<float(Node*)> read;
    float expected;
};

class ActionValues : public EngineTest, public ::testing::WithParamInterface<ActionCase> {};

TEST_P(ActionValues, ValueAtFrame) {
    const auto& c = GetParam();
    Node* n = Node::create();
    scene->addChild(n);
    n->runAction(c.make());
    frames(c.frames);
    // The tolerance takes up the rounding of many summed frame steps; the name tells which row
    // failed.
    EXPECT_NEAR(c.read(n), c.expected, 1e-3) << c.name;
}

float px(Node* n) { return n->getPositionX(); }
float py(Node* n) { return n->getPositionY(); }
float sx(Node* n) { return n->getScaleX(); }
float sy(Node* n) { return n->getScaleY(); }
float rot(Node* n) { return n->getRotation(); }
float op(Node* n) { return n->getOpacity(); }

// Frame counts follow from durations: a 0.25 s delay takes 15 of 30 frames, and the other 15 of a
// 60-unit, one-second move give x = 15.
INSTANTIATE_TEST_SUITE_P(
    Table, ActionValues,
    ::testing::Values(
        ActionCase{"move by half way", [] { return MoveBy::create(1, {100, 0}); }, 30, px, 50},
        ActionCase{"move by lands exactly", [] { return MoveBy::create(1, {100, 0}); }, 60, px, 100},
        ActionCase{"move by stays after end", [] { return MoveBy::create(1, {100, 0}); }, 90, px, 100},
        ActionCase{"move to", [] { return MoveTo::create(0.5f, {0, 40}); }, 30, py, 40},
        ActionCase{"jump peaks at the middle", [] { return JumpBy::create(0.5f, {0, 0}, 20, 1); }, 15, py, 20},
        ActionCase{"jump lands", [] { return JumpTo::create(0.5f, {10, 0}, 20, 1); }, 30, py, 0},
        ActionCase{"scale to per axis", [] { return ScaleTo::create(0.2f, 0.8f, 0.6f); }, 12, sy, 0.6f},
        ActionCase{"rotate to takes the short way", [] { return RotateTo::create(0.1f, -5); }, 6, rot, -5},
        ActionCase{"fade out", [] { return FadeOut::create(0.5f); }, 30, op, 0},
        ActionCase{"sequence lands on its last value at its total time",
                   [] {
                       // Three steps of 12 frames each, read on the very frame the total is
                       // reached: a last step left a rounding error short would not show 0.5.
                       return Sequence::create({ScaleTo::create(0.2f, 0.9f), ScaleTo::create(0.2f, 1.0f),
                                                ScaleTo::create(0.2f, 0.5f)});
                   },
                   36, sx, 0.5f},
        ActionCase{"sequence passes left-over time on",
                   [] { return Sequence::create({DelayTime::create(0.25f), MoveBy::create(1, {60, 0})}); }, 30,
                   px, 15},
        ActionCase{"repeat three times ends at the end value",
                   [] { return Repeat::create(MoveBy::create(0.5f, {10, 0}), 3); }, 90, px, 30},
        ActionCase{"repeat forever pulse is back at rest after whole cycles",
                   [] {
                       // One pulse is 0.4 s, or 24 frames; after five of them any time lost or
                       // gained at a wrap would have added up and show as a scale off 1.0.
                       return RepeatForever::create(
                           Sequence::create({ScaleTo::create(0.2f, 0.9f), ScaleTo::create(0.2f, 1.0f)}));
                   },
                   24 * 5, sx, 1.0f},
        ActionCase{"repeat forever mid cycle",
                   [] {
                       // 54 frames are two whole pulses and 6 frames more, half of the 12-frame
                       // shrink from 1.0 to 0.9, hence 0.95.
                       return RepeatForever::create(
                           Sequence::create({ScaleTo::create(0.2f, 0.9f), ScaleTo::create(0.2f, 1.0f)}));
                   },
                   24 * 2 + 6, sx, 0.95f},
        ActionCase{"spawn of a sequence and a move",
                   [] {
                       // Both moves work on the same node's position at once, so y reaches 10 only
                       // if the sideways move leaves y alone.
                       return Spawn::create({Sequence::create({DelayTime::create(0.5f), MoveBy::create(0.5f, {0, 10})}),
                                             MoveBy::create(1, {20, 0})});
                   },
                   60, py, 10},
        ActionCase{"zero-duration move lands at once", [] { return MoveBy::create(0, {7, 0}); }, 1, px, 7},
        ActionCase{"back-out overshoots then lands",
                   [] { return EaseBackOut::create(MoveBy::create(1, {-120, 0})); }, 60, px, -120},
        ActionCase{"bounce-in-out over a sequence lands on the last value",
                   [] {
                       // A bounce runs its progress back as well as forward, so the sequence is
                       // not stepped through steadily rising times, and must still end on the
                       // second step's 1.0, not the first one's 1.1.
                       return EaseBounceInOut::create(
                           Sequence::create({ScaleTo::create(0.5f, 1.1f), ScaleTo::create(0.5f, 1.0f)}));
                   },
                   60, sx, 1.0f}));

TEST_F(EngineTest, BackOutOvershootsItsTarget) {
    Node* n = Node::create();
    scene->addChild(n);
    n->runAction(EaseBackOut::create(MoveBy::create(1, {100, 0})));
    float maxX = 0;
    // Stepped one frame at a time to catch the peak; the end position alone would be the same for
    // a move that never overshot.
    for (int i = 0; i < 60; ++i) {
        frames(1);
        maxX = std::max(maxX, n->getPositionX());
    }
    EXPECT_GT(maxX, 100.5f);
    EXPECT_FLOAT_EQ(n->getPositionX(), 100);
}

TEST_F(EngineTest, CallInsideSequenceRunsOnceAtItsTime) {
    Node* n = Node::create();
    scene->addChild(n);
    int calls = 0;
    n->runAction(Sequence::create({DelayTime::create(0.5f), CallFunc::create([&] { ++calls; })}));
    // The delay is 30 frames, so 29 is the last count at which the call must not have happened
    // yet.
    frames(29);
    EXPECT_EQ(calls, 0);
    frames(1);
    EXPECT_EQ(calls, 1);
    frames(30);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(n->getNumberOfRunningActions(), 0);
}

TEST_F(EngineTest, ActionStartedDuringAFrameCountsFromItsStart) {
    // A one-second move started from a timer lands exactly one second (60 frames) later.
    Node* n = Node::create();
    scene->addChild(n);
    n->scheduleOnce([n](float) { n->runAction(MoveBy::create(1, {60, 0})); }, 0, "start");
    frames(1);  // the timer runs and starts the move
    frames(59);
    // The node has had 60 frames since the timer was due, but the move only 59 of them, so x is
    // about 59; were the starting frame counted, it would be 60 already.
    EXPECT_LT(n->getPositionX(), 60);
    frames(1);
    EXPECT_FLOAT_EQ(n->getPositionX(), 60);
}

TEST_F(EngineTest, RemovingANodeFromItsOwnActionIsSafe) {
    Node* n = Node::create();
    scene->addChild(n);
    n->runAction(Sequence::create({DelayTime::create(0.1f), CallFunc::create([n] { n->removeFromParent(); }),
                                   MoveBy::create(1, {10, 0})}));
    // The callback comes at frame 6, with the sequence's move still to follow. From then on the
    // test looks only at the scene, because the node may be gone.
    frames(10);
    EXPECT_EQ(scene->getChildrenCount(), 0u);
    frames(5);
}

// The scene a fade leaves is cleaned up after the frame's actions have stepped and freed at the frame's
// end, its ended actions still listed until the next step closes the list up: that step must not look at
// their freed nodes (the sanitizers catch it).
TEST_F(EngineTest, ActionsOfASceneFreedAtAFadesEndAreNotReadByTheNextStep) {
    // (fewer ended than still running, so the list is not closed up at once)
    auto busy = [](engine::Scene* s, int nodes) {
        Node* last = nullptr;
        for (int i = 0; i < nodes; ++i) {
            last = Node::create();
            s->addChild(last);
            // Endless, so that none of these actions ends before its scene does.
            last->runAction(RepeatForever::create(MoveBy::create(1, {1, 0})));
        }
        return last;
    };
    busy(scene, 20);
    frames(1);
    engine::Scene* next = engine::Scene::create();
    Node* stays = busy(next, 30);
    engine::Director::instance().replaceScene(next, 0.1f);
    // The fixture's pointer would dangle once the fade has freed the old scene.
    scene = nullptr;
    frames(12);  // the fade ends, the old scene goes, and the actions step on
    EXPECT_EQ(stays->getNumberOfRunningActions(), 1);
}

TEST_F(EngineTest, RemoveSelfAndStopAllInsideCallback) {
    Sprite* s = Sprite::create();
    scene->addChild(s);
    s->runAction(Sequence::create({DelayTime::create(0.2f), RemoveSelf::create()}));
    Node* m = Node::create();
    scene->addChild(m);
    // The callback stops the very repeat that is stepping it, at frame 6; the sprite above removes
    // itself at frame 12, so 20 frames cover both.
    m->runAction(RepeatForever::create(
        Sequence::create({DelayTime::create(0.1f), CallFunc::create([m] { m->stopAllActions(); })})));
    frames(20);
    EXPECT_EQ(scene->getChildrenCount(), 1u);
    EXPECT_EQ(m->getNumberOfRunningActions(), 0);
}

TEST_F(EngineTest, StopActionByTagStopsOnlyThatOne) {
    Node* n = Node::create();
    scene->addChild(n);
    Action* a = MoveBy::create(1, {10, 0});
    a->setTag(7);
    n->runAction(a);
    n->runAction(ScaleTo::create(1, 2));
    // Stopped before the first frame, so x must stay exactly 0 while the untagged scaling runs its
    // full second.
    n->stopActionByTag(7);
    frames(60);
    EXPECT_FLOAT_EQ(n->getPositionX(), 0);
    EXPECT_FLOAT_EQ(n->getScaleX(), 2);
}

// stopAction finds the action on the node asked, on another node, or not at all (it ended already), and
// an action may stop itself from inside its own step.
TEST_F(EngineTest, StopActionStopsItWhereverItRuns) {
    Node* a = Node::create();
    Node* b = Node::create();
    scene->addChild(a);
    scene->addChild(b);
    Action* own = MoveBy::create(1, {10, 0});
    Action* other = MoveBy::create(1, {0, 10});
    Action* kept = ScaleTo::create(1, 2);
    a->runAction(own);
    b->runAction(other);
    a->runAction(kept);
    // A tenth of a second at 10 units a second: both moves are stopped at 1, which the checks at
    // the end expect.
    frames(6);
    a->stopAction(own);
    a->stopAction(other);  // b's action, stopped through a
    a->stopAction(own);    // not running any more: nothing happens
    EXPECT_EQ(a->getNumberOfRunningActions(), 1);
    EXPECT_EQ(b->getNumberOfRunningActions(), 0);
    Action* self = nullptr;
    // The callback captures the pointer by reference because it is assigned only when runAction
    // returns, well before the call at frame 3. The move after it must never start, so y stays 0.
    self = a->runAction(Sequence::create({DelayTime::create(0.05f), CallFunc::create([a, &self] { a->stopAction(self); }),
                                          MoveBy::create(1, {0, 50})}));
    frames(60);
    EXPECT_NEAR(a->getPositionX(), 1, 0.01);
    EXPECT_FLOAT_EQ(a->getPositionY(), 0);
    EXPECT_NEAR(b->getPositionY(), 1, 0.01);
    EXPECT_FLOAT_EQ(a->getScaleX(), 2);
    EXPECT_EQ(a->getNumberOfRunningActions(), 0);
}

TEST_F(EngineTest, ActionsWaitUntilTheNodeIsInTheRunningScene) {
    Node* n = Node::create();
    // No parent holds the node yet, so the test keeps it alive through the frames until the scene
    // takes it over.
    n->retain();
    n->runAction(MoveBy::create(0.5f, {10, 0}));
    // Twice the move's duration: if waiting time counted, the node would have arrived already.
    frames(60);
    EXPECT_FLOAT_EQ(n->getPositionX(), 0);
    scene->addChild(n);
    n->release();
    frames(30);
    EXPECT_FLOAT_EQ(n->getPositionX(), 10);
}

TEST_F(EngineTest, FrameAnimationShowsEachPictureForItsDelay) {
    Sprite* s = Sprite::create("a.png");
    scene->addChild(s);
    Animation anim;
    for (const char* f : {"a.png", "b.png", "c.png"}) anim.addSpriteFrameWithFile(f);
    anim.setDelayPerUnit(0.2f);
    s->runAction(RepeatForever::create(Animate::create(anim)));
    // Each picture lasts 12 frames, so this reads the middle of the first and the next reading
    // falls right on the change to the second.
    frames(6);
    EXPECT_EQ(s->getPicture(), "a.png");
    frames(6);
    EXPECT_EQ(s->getPicture(), "b.png");
    frames(30);
    EXPECT_EQ(s->getPicture(), "a.png");  // 0.7 s: wrapped round
}

}  // namespace
