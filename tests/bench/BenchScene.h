// A fresh director running an empty scene on a 768 x 1024 view, drawing nowhere and logging nothing: the
// start of every engine benchmark.
#pragma once
#include <memory>

#include "engine/core/Log.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"

inline engine::Scene* freshScene() {
    engine::setLogQuiet(true);
    auto& d = engine::Director::instance();
    d.reset();
    d.setView(std::make_unique<engine::View>("bench", engine::Size(768, 1024)));
    d.setRenderer(nullptr);
    engine::Scene* s = engine::Scene::create();
    d.runWithScene(s);
    return s;
}
