// A fresh director on the virtual clock with recording audio and the built pictures, for driving the
// customer and dress-up scenes headless: frames, waits, touches, and the effects played.
#pragma once
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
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

class CustomerSceneTest : public ::testing::Test {
  protected:
    static constexpr float kFrame = 1.0f / 60.0f;

    void SetUp() override {
        auto& d = engine::Director::instance();
        d.reset();
        d.setView(std::make_unique<engine::View>("test", engine::Size(768, 1024)));
        d.getView()->setDesignResolutionSize(768, 1024, engine::ResolutionPolicy::ExactFit);
        d.setAudio(&audio);
        // The pictures of the resource folder, and those the archive brings (as unpacked at start-up).
        engine::Resources::instance().setSearchPaths(
            {STITCHLOFT_BINARY_DIR "/resources/", STITCHLOFT_BINARY_DIR "/archive_src/"});
        engine::Resources::instance().clearCache();
        game::resetGameState();
        game::SCALE_Y = 1.0f;
        engine::random().seed_(1);
    }
    void TearDown() override {
        auto& d = engine::Director::instance();
        d.reset();
        d.setAudio(nullptr);
    }

    // Runs `scene` as the first scene and returns it.
    template <class T>
    T* start(T* scene) {
        engine::Director::instance().runWithScene(scene);
        return scene;
    }
    engine::Scene* running() const { return engine::Director::instance().getRunningScene(); }
    std::string runningClass() const { return running() ? running()->sceneClass() : ""; }

    void frames(int n) {
        for (int i = 0; i < n; ++i) engine::Director::instance().mainLoop(kFrame);
    }
    // Advances to `seconds` since the start of the run (whole frames).
    void until(double seconds) {
        const auto target = static_cast<unsigned long long>(std::lround(seconds * 60));
        while (engine::Director::instance().frame() < target) frames(1);
    }
    void wait(double seconds) { frames(static_cast<int>(std::lround(seconds * 60))); }

    // Touches in canvas coordinates, delivered at once.
    void down(engine::Vec2 p) { touch(p, 0); }
    void move(engine::Vec2 p) { touch(p, 1); }
    void up(engine::Vec2 p) { touch(p, 2); }
    void tap(engine::Vec2 p) {
        down(p);
        up(p);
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
    static engine::Node* findPicture(engine::Node* root, const std::string& picture) {
        return find(root, [&](engine::Node* n) { return n->dumpPicture() == picture; });
    }
    static engine::Node* findText(engine::Node* root, const std::string& text) {
        return find(root, [&](engine::Node* n) { return n->dumpText() && *n->dumpText() == text; });
    }

    engine::RecordingAudio audio;

  private:
    void touch(engine::Vec2 p, int phase) {
        engine::Touch t;
        t.id = 1;
        t.location = p;
        t.previous = last_;
        t.start = phase == 0 ? p : start_;
        if (phase == 0) start_ = p;
        last_ = p;
        auto& ev = engine::Director::instance().getEventDispatcher();
        if (phase == 0) ev.touchBegan(t);
        if (phase == 1) ev.touchMoved(t);
        if (phase == 2) ev.touchEnded(t);
    }
    engine::Vec2 last_, start_;
};
