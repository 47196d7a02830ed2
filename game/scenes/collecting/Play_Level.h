// The collecting game: objects fall from above, the child drags a basket sideways along the bottom edge to
// catch them. Twenty in the basket and the Next button slides in. The physics world only finds contacts;
// it moves nothing.
#pragma once
#include "engine/physics/Physics.h"
#include "engine/scene/ProgressBar.h"
#include "game/kit/PlayScene.h"
#include "game/kit/SceneFactory.h"

namespace game {

class Play_Level : public PlayScene {
  public:
    // Scene factory: a scene with a physics world (gravity zero, no debug drawing) holding the layer.
    static engine::Scene* scene();
    static Play_Level* create() { return createInstance<Play_Level>(); }
    bool init() override;

    // Body kinds of CREATE_PBODY.
    static constexpr int kFloorBody = 1, kObjectBody = 2, kBasketBody = 3;
    // Node tags that identify the bodies in a contact.
    static constexpr int kObjectTag = 101, kBasketTag = 201, kFloorTag = 501;
    static constexpr int kGoal = 20;

    void CREATE_PBODY(int kind, engine::Node* node);
    // One falling object (the spawner, every 0.8 s while playing).
    void Create_Sticker();
    // The bar at count x 5 %; at the goal the spawner stops and LEVEL_COMPLETE runs.
    void COUNT_METHOD(int count);
    void LEVEL_COMPLETE();
    bool onContactBegin(engine::PhysicsContact& contact);

    int count() const { return count_; }
    bool started() const { return started_; }

  private:
    void onTouchBegan(engine::Touch* touch, engine::Event* event) override;
    void onTouchMoved(engine::Touch* touch, engine::Event* event) override;
    void onTouchEnded(engine::Touch* touch, engine::Event* event) override;

    engine::Vec2 touchPoint_;
    bool started_ = false;
    int holding_ = 0;
    int count_ = 0;
    engine::Node* playArea_ = nullptr;
    engine::Sprite* floor_ = nullptr;
    engine::Sprite* basket_ = nullptr;
    engine::Sprite* barFrame_ = nullptr;
    engine::ProgressBar* bar_ = nullptr;
};

}  // namespace game
