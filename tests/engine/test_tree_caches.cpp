// The orders and indexes the engine keeps between frames (drawing order, touch order, transforms, timers
// and actions by node) against what they must equal when worked out from scratch.
#include <algorithm>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "engine/action/Action.h"
#include "engine/input/Events.h"
#include "engine/render/Renderer.h"
#include "tests/engine/EngineFixture.h"

using namespace engine;

namespace {

// A node that logs when it is drawn.
struct Probe : Node {
    std::vector<const Node*>* drawn = nullptr;
    void draw(Renderer&, const Affine&) override { drawn->push_back(this); }
};

// Random adds, moves between two parents, z changes, removals and hiding, with drawing and touches in
// between (which build the kept orders), checked after every step against a plain model: each parent's
// children in insertion order, drawn sorted by (z, latest add or z change), negative z before the parent;
// touches ask every node top first, hidden or not.
TEST_F(EngineTest, KeptDrawingAndTouchOrdersFollowEveryChange) {
    constexpr int kNodes = 12;
    std::vector<const Node*> drawn, asked;
    auto probe = [&] {
        auto* p = new Probe();
        p->autorelease();
        p->drawn = &drawn;
        auto l = EventListenerTouchOneByOne::create();
        l->onTouchBegan = [&asked, p](Touch*, Event*) {
            asked.push_back(p);
            return false;
        };
        Director::instance().getEventDispatcher().addEventListenerWithSceneGraphPriority(l, p);
        return p;
    };
    Probe* parents[2] = {probe(), probe()};
    scene->addChild(parents[0], 0);
    scene->addChild(parents[1], 1);
    std::vector<Probe*> nodes;
    for (int i = 0; i < kNodes; ++i) {
        nodes.push_back(probe());
        nodes.back()->retain();  // kept across removals
    }

    struct Model {
        int parent = -1, z = 0;
        long stamp = 0;
        bool visible = true;
    };
    std::vector<Model> model(kNodes);
    std::vector<int> inserted[2];  // insertion order per parent
    long stamp = 0;
    auto leave = [&](int i) {
        if (model[i].parent >= 0) std::erase(inserted[model[i].parent], i);
        model[i].parent = -1;
    };
    auto sortedKids = [&](int p) {
        std::vector<int> v = inserted[p];
        std::sort(v.begin(), v.end(), [&](int a, int b) {
            return model[a].z != model[b].z ? model[a].z < model[b].z : model[a].stamp < model[b].stamp;
        });
        return v;
    };
    auto expectedOrder = [&](bool onlyVisible) {
        std::vector<const Node*> out;
        for (int p : {0, 1}) {
            auto kids = sortedKids(p);
            std::size_t k = 0;
            auto take = [&](int i) {
                if (!onlyVisible || model[i].visible) out.push_back(nodes[i]);
            };
            for (; k < kids.size() && model[kids[k]].z < 0; ++k) take(kids[k]);
            out.push_back(parents[p]);
            for (; k < kids.size(); ++k) take(kids[k]);
        }
        return out;
    };

    std::mt19937 rng(22);
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    NullRenderer r;
    for (int step = 0; step < 3000; ++step) {
        int i = pick(kNodes), z = pick(5) - 2;
        Probe* n = nodes[i];
        switch (pick(6)) {
            case 0:
            case 1: {  // add, or move to a parent (possibly the same one)
                int p = pick(2);
                leave(i);
                parents[p]->addChild(n, z);
                model[i] = {p, z, ++stamp, model[i].visible};
                inserted[p].push_back(i);
                break;
            }
            case 2:
                n->setLocalZOrder(z);
                model[i].z = z;
                model[i].stamp = ++stamp;
                break;
            case 3:  // (without cleanup, so the node keeps its listener for when it comes back)
                n->removeFromParentAndCleanup(false);
                leave(i);
                break;
            case 4:
                n->setVisible(!n->isVisible());
                model[i].visible = n->isVisible();
                break;
            case 5:
                if (pick(8) == 0) {
                    int p = pick(2);
                    parents[p]->removeAllChildrenWithCleanup(false);
                    for (int k : std::vector<int>(inserted[p])) leave(k);
                }
                break;
        }
        if (pick(3) == 0) continue;  // sometimes change again before anything looks
        ASSERT_EQ(parents[0]->getChildrenCount(), inserted[0].size()) << "step " << step;
        for (int p : {0, 1}) {
            std::vector<const Node*> want;
            for (int k : inserted[p]) want.push_back(nodes[k]);
            ASSERT_EQ(
                std::vector<const Node*>(parents[p]->getChildren().begin(), parents[p]->getChildren().end()),
                want)
                << "insertion order, step " << step;
        }
        drawn.clear();
        scene->visit(r, Affine::identity(), true);
        ASSERT_EQ(drawn, expectedOrder(true)) << "drawing order, step " << step;
        asked.clear();
        Touch t;
        t.id = step;
        Director::instance().getEventDispatcher().touchBegan(t);
        auto top = expectedOrder(false);
        std::reverse(top.begin(), top.end());
        ASSERT_EQ(asked, top) << "touch order, step " << step;
    }
    for (Probe* n : nodes) n->release();
}

// Touch callbacks that change the tree: the touch goes on over the order it started with, skipping
// listeners whose nodes went; the next touch sees the new order.
TEST_F(EngineTest, TouchCallbacksThatRemoveAddAndReorderNodes) {
    std::vector<std::string> log;
    auto& ev = Director::instance().getEventDispatcher();
    std::map<std::string, Node*> nodes;
    std::map<std::string, std::function<void()>> onBegan;
    auto make = [&](const std::string& name, int z) {
        Node* n = Node::create();
        scene->addChild(n, z);
        auto l = EventListenerTouchOneByOne::create();
        l->onTouchBegan = [&, name](Touch*, Event*) {
            log.push_back(name);
            if (onBegan.count(name)) onBegan[name]();
            return false;
        };
        ev.addEventListenerWithSceneGraphPriority(l, n);
        nodes[name] = n;
    };
    make("top", 3);
    make("mid", 2);
    make("low", 1);
    bool first = true;
    onBegan["top"] = [&] {
        if (!first) return;
        first = false;
        nodes["mid"]->removeFromParent();  // goes at once, though later in this touch
        make("new", 4);                    // first from the next touch on
        nodes["low"]->setLocalZOrder(5);
    };
    Touch t;
    ev.touchBegan(t);
    EXPECT_EQ(log, (std::vector<std::string>{"top", "low"}));
    log.clear();
    ev.touchBegan(t);
    EXPECT_EQ(log, (std::vector<std::string>{"low", "new", "top"}));
    // A node removing itself and the rest of the scene from its own call.
    onBegan["low"] = [&] { scene->removeAllChildren(); };
    log.clear();
    ev.touchBegan(t);
    EXPECT_EQ(log, (std::vector<std::string>{"low"}));
    EXPECT_EQ(ev.touchListenerCount(), 0u);
}

// Every transform field, changed after the transforms were read, moves the node's world box exactly as
// building the node afresh with the new values would, and counts as a change of its transform.
struct TransformCase {
    const char* name;
    std::function<void(Node* parent, Node* child, Node* other)> change;
};

class KeptTransforms : public EngineTest, public ::testing::WithParamInterface<TransformCase> {
  protected:
    struct Rig {
        Node *parent, *child, *other;
    };
    Rig rig() {
        Rig r{Node::create(), Node::create(), Node::create()};
        scene->addChild(r.parent);
        scene->addChild(r.other);
        r.parent->setPosition(100, 200);
        r.parent->setScale(2);
        r.parent->setRotation(30);
        r.other->setPosition(-50, 10);
        r.child->setContentSize({40, 20});
        r.child->setAnchorPoint({0.5f, 0.5f});
        r.child->setPosition(10, 5);
        r.parent->addChild(r.child);
        return r;
    }
};

TEST_P(KeptTransforms, FollowEveryField) {
    Rig kept = rig();
    Rect before = kept.child->getWorldBoundingBox();
    auto versions = [&] { return kept.child->transformVersion() + kept.parent->transformVersion(); };
    std::uint32_t was = versions();
    GetParam().change(kept.parent, kept.child, kept.other);
    Rig fresh = rig();
    GetParam().change(fresh.parent, fresh.child, fresh.other);
    Rect now = kept.child->getWorldBoundingBox(), want = fresh.child->getWorldBoundingBox();
    EXPECT_NE(now, before);
    EXPECT_NEAR(now.origin.x, want.origin.x, 1e-3);
    EXPECT_NEAR(now.origin.y, want.origin.y, 1e-3);
    EXPECT_NEAR(now.size.width, want.size.width, 1e-3);
    EXPECT_NEAR(now.size.height, want.size.height, 1e-3);
    EXPECT_GT(versions(), was);
}

INSTANTIATE_TEST_SUITE_P(
    Fields, KeptTransforms,
    ::testing::Values(TransformCase{"Position", [](Node*, Node* c, Node*) { c->setPosition(30, -7); }},
                      TransformCase{"PositionX", [](Node*, Node* c, Node*) { c->setPositionX(31); }},
                      TransformCase{"PositionY", [](Node*, Node* c, Node*) { c->setPositionY(-9); }},
                      TransformCase{"Scale", [](Node*, Node* c, Node*) { c->setScale(1.5f); }},
                      TransformCase{"ScaleX", [](Node*, Node* c, Node*) { c->setScaleX(0.5f); }},
                      TransformCase{"ScaleY", [](Node*, Node* c, Node*) { c->setScaleY(3); }},
                      TransformCase{"Rotation", [](Node*, Node* c, Node*) { c->setRotation(45); }},
                      TransformCase{"Anchor",
                                    [](Node*, Node* c, Node*) {
                                        c->setAnchorPoint({0, 1});
                                    }},
                      TransformCase{"ContentSize",
                                    [](Node*, Node* c, Node*) {
                                        c->setContentSize({80, 8});
                                    }},
                      TransformCase{"ParentMoves", [](Node* p, Node*, Node*) { p->setPosition(0, 0); }},
                      TransformCase{"ParentTurns", [](Node* p, Node*, Node*) { p->setRotation(-90); }},
                      TransformCase{"MovedToAnotherParent", [](Node*, Node* c, Node* o) { o->addChild(c); }}),
    [](const auto& info) { return std::string(info.param.name); });

// Timers and actions found by node: many nodes removed from inside a timer call (their timers and
// actions are only marked while the frame's calls run) never fire again, and the others keep their times.
TEST_F(EngineTest, ManyNodesRemovedInsideATimerCallStopAndTheRestKeepTheirTimes) {
    constexpr int kNodes = 200;
    std::vector<Node*> nodes;
    std::vector<int> fired(kNodes, 0);
    for (int i = 0; i < kNodes; ++i) {
        Node* n = Node::create();
        scene->addChild(n);
        n->schedule([&fired, i](float) { ++fired[i]; }, 0.1f, "tick");
        n->runAction(RepeatForever::create(RotateBy::create(1, 360)));
        n->retain();  // looked at after removal
        nodes.push_back(n);
    }
    auto& sched = Director::instance().getScheduler();
    scene->scheduleOnce(
        [&](float) {
            for (int i = 0; i < kNodes; i += 4) {
                nodes[i]->removeFromParent();
                nodes[i + 1]->scheduleOnce([&fired, i](float) { fired[i + 1] += 100; }, 0.05f, "tick");
            }
        },
        0.25f, "cull");
    frames(60);  // one second
    for (int i = 0; i < kNodes; ++i) {
        SCOPED_TRACE(i);
        switch (i % 4) {
            case 0:  // removed at 0.25 s, after firing at 0.1 and 0.2 s
                EXPECT_EQ(fired[i], 2);
                EXPECT_EQ(nodes[i]->getNumberOfRunningActions(), 0);
                break;
            case 1:  // "tick" replaced at 0.25 s by a one-shot 0.05 s later
                EXPECT_EQ(fired[i], 102);
                EXPECT_FALSE(nodes[i]->isScheduled("tick"));
                break;
            default:
                EXPECT_EQ(fired[i], 10);
                EXPECT_EQ(nodes[i]->getNumberOfRunningActions(), 1);
                EXPECT_NEAR(nodes[i]->getRotation(), 360, 1e-2);
        }
    }
    EXPECT_EQ(sched.timerCount(), static_cast<std::size_t>(kNodes / 2));
    EXPECT_EQ(Director::instance().getActionManager().size(), static_cast<std::size_t>(kNodes * 3 / 4));
    for (Node* n : nodes) n->release();
}

}  // namespace

namespace {

// One node's actions and timers past the few each service keeps in place for a node: growing to five,
// shrinking to none and growing again, every query agrees with the list of what should run, and what
// still runs does.
TEST_F(EngineTest, ANodesManyActionsAndTimersGrowAndShrink) {
    Node* n = Node::create();
    scene->addChild(n);
    std::vector<int> fired;
    auto key = [](int t) { return std::string(1, 'k') += std::to_string(t); };  // "k0" ... "k4"
    auto check = [&](const std::vector<int>& tags, const std::vector<int>& keys) {
        EXPECT_EQ(n->getNumberOfRunningActions(), static_cast<int>(tags.size()));
        for (int t = 0; t < 5; ++t) {
            bool on = std::find(tags.begin(), tags.end(), t) != tags.end();
            EXPECT_EQ(n->getActionByTag(t) != nullptr, on) << "tag " << t;
            bool scheduled = std::find(keys.begin(), keys.end(), t) != keys.end();
            EXPECT_EQ(n->isScheduled(key(t)), scheduled) << "key " << t;
        }
    };
    for (int round = 0; round < 2; ++round) {
        for (int t = 0; t < 5; ++t) {
            Action* a = RepeatForever::create(RotateBy::create(1, 10));
            a->setTag(t);
            n->runAction(a);
            n->schedule([&fired, t](float) { fired.push_back(t); }, 0, key(t));
        }
        check({0, 1, 2, 3, 4}, {0, 1, 2, 3, 4});
        n->stopActionByTag(1);
        n->stopActionByTag(3);
        n->unschedule("k0");
        n->unschedule("k4");
        check({0, 2, 4}, {1, 2, 3});
        fired.clear();
        frames(2);
        std::sort(fired.begin(), fired.end());
        EXPECT_EQ(fired, (std::vector<int>{1, 1, 2, 2, 3, 3}));
        n->stopActionByTag(0);
        n->stopActionByTag(4);
        n->unschedule("k1");
        n->unschedule("k3");
        check({2}, {2});
        n->stopAllActions();
        n->unscheduleAllCallbacks();
        check({}, {});
    }
}

}  // namespace
