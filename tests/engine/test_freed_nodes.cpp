// Nodes freed while the services still list what they ran: the ended actions, timers and listeners of a
// freed node wait in the step lists until those are closed up, and nothing that walks the lists may reach
// the freed node meanwhile. A node here is freed the moment it leaves its parent (the parent holds the
// only reference once a frame has let go of the autoreleased ones), so a sanitizer build reports any read
// of it; the lists' own counts show what is left waiting.
#include <cstdlib>
#include <vector>

#include "engine/action/Action.h"
#include "engine/input/Events.h"
#include "tests/engine/EngineFixture.h"

using namespace engine;

namespace {

class FreedNodes : public EngineTest {
  protected:
    // `count` nodes in the scene, each twinkling forever and ticking every frame.
    std::vector<Node*> twinklers(int count) {
        std::vector<Node*> out;
        for (int i = 0; i < count; ++i) {
            Node* n = Node::create();
            scene->addChild(n);
            n->runAction(RepeatForever::create(ScaleTo::create(0.5f, 1.2f)));
            n->schedule([](float) {}, 0, "tick");
            out.push_back(n);
        }
        frames(1);  // the autoreleased references are let go: each parent now holds the only one
        return out;
    }
    static ActionManager& actions() { return Director::instance().getActionManager(); }
    static Scheduler& timers() { return Director::instance().getScheduler(); }
};

// Changes the scene twice between frames, as a script's gotos do: the first new scene, with a child, is let
// go of at once and only the autorelease pool still names it (this call's frame is gone afterwards).
[[gnu::noinline]] void letGoOfASceneBetweenFrames() {
    Scene* s = Scene::create();
    s->addChild(Node::create());
    Director::instance().replaceScene(s);
    Director::instance().replaceScene(Scene::create());
}

// Nodes that end their actions only as they are freed, at the end of a frame (taken out without
// cleanup), too few for the ended entries to be closed up at once: the next frame's walk reads ahead
// over those entries.
TEST_F(FreedNodes, ActionsOfNodesFreedAtTheEndOfAFrameAreNeverReadAgain) {
    auto nodes = twinklers(40);
    for (int i = 20; i < 30; ++i) nodes[i]->removeFromParentAndCleanup(false);
    frames(3);
    EXPECT_EQ(actions().size(), 30u);
    EXPECT_EQ(actions().listed(), 30u);
    EXPECT_EQ(timers().timerCount(), 30u);
    EXPECT_GT(nodes[39]->getScaleX(), 1.0f);  // the others still run
}

// A scene left by a fade ends what its nodes ran once the fade is over, after that frame's steps, and is
// freed as the frame ends (as Back does it).
TEST_F(FreedNodes, ActionsOfASceneLeftByAFadeAreNeverReadAgain) {
    twinklers(20);
    Director::instance().replaceScene(Scene::create(), 0.25f);
    frames(30);
    EXPECT_EQ(actions().listed(), 0u);
    EXPECT_EQ(timers().listed(), 0u);
}

// A scene left while the game is in the background: no frame steps, yet the scene is freed. What its nodes
// ran must not wait in the lists for the game to come back.
TEST_F(FreedNodes, ASceneFreedInTheBackgroundLeavesNothingListed) {
    twinklers(20);
    auto& d = Director::instance();
    d.stopAnimation();
    d.replaceScene(Scene::create());
    frames(2);
    EXPECT_EQ(actions().listed(), 0u);
    EXPECT_EQ(timers().listed(), 0u);
    d.startAnimation();
    frames(2);
    EXPECT_EQ(actions().listed(), 0u);
}

// A touch listener that removes the nodes of the listeners after it: the delivery under way holds those
// listeners and reads ahead over them, so a removed listener no longer names its node (which may be freed
// before the delivery ends).
TEST_F(FreedNodes, ListenersOfRemovedNodesNameNoNode) {
    std::vector<Node*> below;
    std::vector<std::shared_ptr<EventListenerTouchOneByOne>> theirs;
    auto& ev = Director::instance().getEventDispatcher();
    int asked = 0;
    for (int i = 0; i < 20; ++i) {
        Node* n = Node::create();
        scene->addChild(n);
        auto l = EventListenerTouchOneByOne::create();
        l->onTouchBegan = [&asked](Touch*, Event*) {
            ++asked;
            return false;
        };
        ev.addEventListenerWithSceneGraphPriority(l, n);
        below.push_back(n);
        theirs.push_back(l);
    }
    Node* top = Node::create();
    scene->addChild(top, 1, -1);
    auto l = EventListenerTouchOneByOne::create();
    l->onTouchBegan = [&below](Touch*, Event*) {
        for (Node* n : below) n->removeFromParent();
        return false;
    };
    ev.addEventListenerWithSceneGraphPriority(l, top);
    frames(1);
    Touch t;
    t.location = {10, 10};
    ev.dispatchTouch(0, t);
    ev.dispatchTouch(2, t);
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(ev.touchListenerCount(), 1u);
    for (auto& l : theirs) EXPECT_EQ(l->node, nullptr);
}

// A program that ends between frames (a script whose last line changes the scene) ends with what it let
// go of still in the autorelease pool, which holds it to the very end: were the pool destroyed with the
// other statics, the leak checker at exit would find the scene and all in it unreachable.
TEST_F(FreedNodes, WhatThePoolHoldsWhenTheProgramEndsIsHeldToTheEnd) {
    EXPECT_EXIT(
        {
            letGoOfASceneBetweenFrames();
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace
