// A fresh director on the virtual clock with recording audio, the built pictures and the game's state reset,
// for driving game scenes headless: frames, waits, touches delivered at once, and the effects played.
#pragma once
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/audio/Audio.h"
#include "engine/core/Random.h"
#include "engine/input/Events.h"
#include "engine/resources/Resources.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "game/app/GameState.h"
#include "game/kit/SceneFactory.h"
#include "tests/engine/EngineFixture.h"

class GameSceneTest : public DirectorTest {
  protected:
    // The folders pictures are looked up in, the resource folder by default.
    explicit GameSceneTest(std::vector<std::string> searchPaths = {STITCHLOFT_BINARY_DIR "/resources/"})
        : searchPaths_(std::move(searchPaths)) {}

    void SetUp() override {
        DirectorTest::SetUp();
        engine::Director::instance().setAudio(&audio);
        engine::Resources::instance().setSearchPaths(searchPaths_);
        engine::Resources::instance().clearCache();
        game::resetGameState();
        game::SCALE_Y = 1.0f;
        engine::random().seed_(1);
    }
    void TearDown() override {
        DirectorTest::TearDown();
        engine::Director::instance().setAudio(nullptr);
    }

    engine::Scene* running() const { return engine::Director::instance().getRunningScene(); }
    std::string runningClass() const { return running() ? running()->sceneClass() : ""; }

    // Advances to `seconds` since the start of the run (whole frames).
    void until(double seconds) {
        const auto target = static_cast<unsigned long long>(std::lround(seconds * 60));
        while (engine::Director::instance().frame() < target) frames(1);
    }
    void wait(double seconds) { frames(static_cast<int>(std::lround(seconds * 60))); }

    // Touches in canvas coordinates, delivered at once.
    void down(engine::Vec2 p, int id = 1) { touch(p, 0, id); }
    void move(engine::Vec2 p, int id = 1) { touch(p, 1, id); }
    void up(engine::Vec2 p, int id = 1) { touch(p, 2, id); }
    void tap(engine::Vec2 p, int id = 1) {
        down(p, id);
        up(p, id);
    }
    // Down, a move every frame along the line, up (as the simulator's drag).
    void drag(engine::Vec2 from, engine::Vec2 to, int steps = 10) {
        down(from);
        for (int i = 1; i <= steps; ++i) {
            frames(1);
            move(from + (to - from) * (static_cast<float>(i) / steps));
        }
        up(to);
    }

    // Files of the effects played since the last call.
    std::vector<std::string> effects() {
        std::vector<std::string> out;
        for (const auto& c : audio.take())
            if (c.op == "playEffect") out.push_back(c.file);
        return out;
    }

    // The first node below `root` (in drawing order) for which `pred` holds, or null.
    static engine::Node* find(engine::Node* root, const std::function<bool(engine::Node*)>& pred) {
        std::vector<engine::Node*> all;
        root->collectDrawOrder(all);
        for (engine::Node* n : all)
            if (pred(n)) return n;
        return nullptr;
    }

    engine::RecordingAudio audio;

  private:
    void touch(engine::Vec2 p, int phase, int id) {
        engine::Touch t;
        t.id = id;
        t.location = p;
        t.previous = last_;
        t.start = phase == 0 ? p : start_;
        if (phase == 0) start_ = p;
        last_ = p;
        engine::Director::instance().getEventDispatcher().dispatchTouch(phase, t);
    }
    std::vector<std::string> searchPaths_;
    engine::Vec2 last_, start_;
};
