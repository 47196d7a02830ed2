// A fresh director with a 768 x 1024 view, stepped on the virtual clock; EngineTest also runs an empty scene.
#pragma once
#include <gtest/gtest.h>

#include <memory>

#include "engine/core/Ref.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"

// Steps the shared director by hand in fixed 1/60 s frames, so a test's timing depends on how many
// frames it asks for and not on the real clock. The director is reset both before and after a
// test, and the derived fixture puts a running scene on top.
class DirectorTest : public ::testing::Test {
  protected:
    static constexpr float kFrame = 1.0f / 60.0f;
    void SetUp() override {
        auto& d = engine::Director::instance();
        d.reset();
        d.setView(std::make_unique<engine::View>("test", engine::Size(768, 1024)));
        d.getView()->setDesignResolutionSize(768, 1024, engine::ResolutionPolicy::ExactFit);
    }
    void TearDown() override { engine::Director::instance().reset(); }
    void frames(int n) {
        for (int i = 0; i < n; ++i) engine::Director::instance().mainLoop(kFrame);
    }
};

class EngineTest : public DirectorTest {
  protected:
    void SetUp() override {
        // The base set-up goes first because it resets the director that the scene then runs in.
        DirectorTest::SetUp();
        scene = engine::Scene::create();
        engine::Director::instance().runWithScene(scene);
    }
    engine::Scene* scene = nullptr;
};
