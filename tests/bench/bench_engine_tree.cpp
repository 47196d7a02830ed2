// The engine's cost per node as the tree grows: a frame, a touch, scheduling and removal over 1,000,
// 10,000 and 100,000 nodes. Each reports per_node (time divided by the nodes); the figure should stay
// flat across the sizes.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "engine/action/Action.h"
#include "engine/core/Log.h"
#include "engine/core/Ref.h"
#include "engine/input/Events.h"
#include "engine/scene/Button.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "tests/bench/BenchScene.h"

using namespace engine;

namespace {

void perNode(benchmark::State& state, std::int64_t nodes) {
    state.counters["per_node"] =
        benchmark::Counter(static_cast<double>(nodes),
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// `n` sprites of mixed z: in layers of `perLayer` (as scenes build them), or all children of the scene
// when perLayer is 0 (the worst case for one child list).
std::vector<Sprite*> populate(Scene* s, int n, int perLayer) {
    std::vector<Sprite*> out;
    out.reserve(static_cast<std::size_t>(n));
    Node* layer = s;
    for (int i = 0; i < n; ++i) {
        if (perLayer > 0 && i % perLayer == 0) {
            layer = Node::create();
            s->addChild(layer, (i / perLayer) % 3);
        }
        Sprite* sp = Sprite::create();
        sp->setContentSize({40, 40});
        sp->setPosition(static_cast<float>(i % 700), static_cast<float>((i * 7) % 1000));
        layer->addChild(sp, i % 5 - 2);
        out.push_back(sp);
    }
    return out;
}

// One frame (per-frame calls, timers, actions, drawing to a null renderer) where every sprite pulses.
void BM_FramePerNode(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    Scene* s = freshScene();
    for (Sprite* sp : populate(s, n, static_cast<int>(state.range(1))))
        sp->runAction(RepeatForever::create(
            Sequence::create({ScaleTo::create(0.2f, 0.9f), ScaleTo::create(0.2f, 1.0f)})));
    NullRenderer r;
    auto& d = Director::instance();
    d.setRenderer(&r);
    d.mainLoop(1.0f / 60);
    for (auto _ : state) d.mainLoop(1.0f / 60);
    perNode(state, n);
    d.setRenderer(nullptr);
    d.reset();
}

// One touch (down and up) on a scene of touchable buttons, none under the finger, so every listener is
// asked in turn.
void BM_TouchPerNode(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0)), perLayer = static_cast<int>(state.range(1));
    Scene* s = freshScene();
    Node* layer = s;
    for (int i = 0; i < n; ++i) {
        if (perLayer > 0 && i % perLayer == 0) {
            layer = Node::create();
            s->addChild(layer, i % 3);
        }
        Button* b = Button::create("bench-missing.png");
        b->setContentSize({30, 30});
        b->setPosition(static_cast<float>(i % 600), static_cast<float>(100 + (i * 7) % 800));
        layer->addChild(b, i % 5 - 2);
    }
    auto& d = Director::instance();
    d.mainLoop(1.0f / 60);
    auto& ev = d.getEventDispatcher();
    int id = 0;
    for (auto _ : state) {
        Touch t;
        t.id = ++id;
        t.location = t.previous = t.start = {740, 20};
        ev.touchBegan(t);
        ev.touchEnded(t);
    }
    perNode(state, n);
    d.reset();
}

// Scheduling one keyed timer on each of n nodes, then scheduling each key again (a pending key is
// replaced).
void BM_SchedulePerNode(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    Scene* s = freshScene();
    std::vector<Sprite*> nodes = populate(s, n, 100);
    auto& d = Director::instance();
    for (auto _ : state) {
        for (Sprite* sp : nodes) sp->scheduleOnce([](float) {}, 5, "later");
        for (Sprite* sp : nodes) sp->scheduleOnce([](float) {}, 5, "later");
        state.PauseTiming();
        for (Sprite* sp : nodes) sp->unschedule("later");
        state.ResumeTiming();
    }
    perNode(state, n);
    d.reset();
}

// Removing n nodes, each running an action and a timer and holding a touch listener, in shuffled order
// (or, for BM_RemoveInOrderPerNode, in the order they were made, as a scene tearing down a layer does).
void removeNodes(benchmark::State& state, bool shuffled) {
    const int n = static_cast<int>(state.range(0));
    auto& d = Director::instance();
    std::mt19937 rng(7);
    for (auto _ : state) {
        state.PauseTiming();
        Scene* s = freshScene();
        std::vector<Sprite*> nodes = populate(s, n, static_cast<int>(state.range(1)));
        for (Sprite* sp : nodes) {
            sp->runAction(RepeatForever::create(RotateBy::create(1, 90)));
            sp->schedule([](float) {}, 0.5f, "tick");
            auto l = EventListenerTouchOneByOne::create();
            l->onTouchBegan = [](Touch*, Event*) { return false; };
            d.getEventDispatcher().addEventListenerWithSceneGraphPriority(l, sp);
        }
        if (shuffled) std::shuffle(nodes.begin(), nodes.end(), rng);
        state.ResumeTiming();
        for (Sprite* sp : nodes) sp->removeFromParent();
        AutoreleasePool::instance().drain();
        state.PauseTiming();
        d.reset();
        state.ResumeTiming();
    }
    perNode(state, n);
}
void BM_RemovePerNode(benchmark::State& state) { removeNodes(state, true); }
void BM_RemoveInOrderPerNode(benchmark::State& state) { removeNodes(state, false); }

// {nodes, nodes per layer (0: one flat list)}
const std::vector<std::vector<std::int64_t>> kTrees = {{1000, 10000, 100000}, {100, 0}};

BENCHMARK(BM_FramePerNode)->ArgsProduct(kTrees)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TouchPerNode)->ArgsProduct(kTrees)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SchedulePerNode)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RemovePerNode)->ArgsProduct(kTrees)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RemoveInOrderPerNode)->ArgsProduct(kTrees)->Unit(benchmark::kMicrosecond);

}  // namespace
