// Engine and simulator speed: the cost of one frame for many animated sprites, and virtual seconds of
// an idle scene per CPU second.
#include <benchmark/benchmark.h>

#include "engine/action/Action.h"
#include "engine/core/Log.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "tests/bench/BenchScene.h"

using namespace engine;

namespace {

// One frame (timers, actions, drawing to a null renderer) for 1,000 sprites each pulsing forever.
void BM_FrameThousandPulsingSprites(benchmark::State& state) {
    Scene* s = freshScene();
    for (int i = 0; i < 1000; ++i) {
        Sprite* sp = Sprite::create();
        sp->setPosition(static_cast<float>(i % 768), static_cast<float>(i % 1024));
        sp->runAction(RepeatForever::create(
            Sequence::create({ScaleTo::create(0.2f, 0.9f), ScaleTo::create(0.2f, 1.0f)})));
        s->addChild(sp);
    }
    NullRenderer r;
    auto& d = Director::instance();
    d.setRenderer(&r);
    for (auto _ : state) d.mainLoop(1.0f / 60);
    d.setRenderer(nullptr);
    d.reset();
}
BENCHMARK(BM_FrameThousandPulsingSprites)->Unit(benchmark::kMicrosecond);

// The simulator's speed on 200 idle nodes: reports virtual seconds per CPU second.
void BM_SimulatorIdleScene(benchmark::State& state) {
    Scene* s = freshScene();
    for (int i = 0; i < 200; ++i) s->addChild(Sprite::create());
    NullRenderer r;
    auto& d = Director::instance();
    d.setRenderer(&r);
    int frames = 0;
    for (auto _ : state) {
        d.mainLoop(1.0f / 60);
        ++frames;
    }
    state.counters["virtual_s_per_cpu_s"] = benchmark::Counter(frames / 60.0, benchmark::Counter::kIsRate);
    d.setRenderer(nullptr);
    d.reset();
}
BENCHMARK(BM_SimulatorIdleScene)->Unit(benchmark::kMicrosecond);

}  // namespace
