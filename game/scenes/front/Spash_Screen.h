// The splash screen, first scene of every launch: one picture; on its first frame it asks the host to unpack
// the resource archive and fades to the title screen. When the host reports the unpacking finished, a fresh
// title screen replaces whatever scene runs.
#pragma once
#include "engine/input/Events.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"

namespace game {

class Spash_Screen : public engine::Scene {
  public:
    // Scene factory: a scene-derived class returns its instance.
    static engine::Scene* scene() { return create(); }
    static Spash_Screen* create();
    bool init() override;
    // The hand-over: the unpack request (when the host has the method), then the title through 0.4 s.
    void PLAY_START();
    // The unzip-finished entry point's effect: new resources, then a new title through a 1.0 s fade.
    static void unzipFinished();

  private:
    engine::Size winSize_;
    engine::Sprite* background_ = nullptr;
    engine::Vec2 touchPoint_;
};

}  // namespace game
