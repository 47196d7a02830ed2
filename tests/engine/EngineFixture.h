// A fresh director with a running empty scene, stepped on the virtual clock.
#pragma once
#include <gtest/gtest.h>

#include "engine/core/Ref.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"

class EngineTest : public ::testing::Test {
protected:
    static constexpr float kFrame = 1.0f / 60.0f;
    void SetUp() override {
        auto& d = engine::Director::instance();
        d.reset();
        d.setView(std::make_unique<engine::View>("test", engine::Size(768, 1024)));
        d.getView()->setDesignResolutionSize(768, 1024, engine::ResolutionPolicy::ExactFit);
        scene = engine::Scene::create();
        d.runWithScene(scene);
    }
    void TearDown() override { engine::Director::instance().reset(); }
    void frames(int n) {
        for (int i = 0; i < n; ++i) engine::Director::instance().mainLoop(kFrame);
    }
    engine::Scene* scene = nullptr;
};
