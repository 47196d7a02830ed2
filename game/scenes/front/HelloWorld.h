// The title screen: the animated three-piece title, the pulsing Play button, the sound switch, and the Rate
// and More buttons that open the parental gate in front of the outside pages, and the parent's corner button
// (top right) that opens it in front of the grown-ups' settings. Starts the background music;
// the back key here goes to the host.
#pragma once
#include <vector>

#include "engine/input/Events.h"
#include "engine/scene/Button.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "game/kit/ParentalGate.h"

namespace game {

class HelloWorld : public engine::Layer {
  public:
    static engine::Scene* scene();
    static HelloWorld* create();
    bool init() override;

    // --- the title animation
    void Title_Act_Start();
    void Title_Act_Schedule();
    void Title_Act_1();
    void Title_Act_2();
    void Title_Act_3();
    // The sound switch.
    void sound_method();

    // --- the parental gate (game/kit/ParentalGate.h) in front of the outside pages and the corner
    void CREATE_CHECK(engine::Button* button);
    void CHECK_Right();
    void CHECK_Remove();

    // For tests: the gate's code digits (first three of the digit order) and keys.
    const std::vector<int>& digitOrder() const;
    const std::vector<engine::Button*>& gateKeys() const;
    engine::Sprite* gatePanel() const { return gate_ ? gate_->panel() : nullptr; }
    bool buttonsLive() const { return buttonsLive_; }

  private:
    void onKeyReleased(engine::KeyCode key, engine::Event* event);
    void onTouchBegan(engine::Touch* touch, engine::Event* event);
    void setTitleButtonsTouchable(bool on);
    void openGate(engine::Button* from, int purpose);
    void gateClosed();
    void hopPieceOne();

    engine::Size winSize_;
    engine::Sprite* background_ = nullptr;
    engine::Sprite* titleHolder_ = nullptr;
    engine::Sprite* pieces_[3] = {nullptr, nullptr, nullptr};
    engine::Vec2 homes_[3];
    engine::Layer* gateLayer_ = nullptr;
    engine::Button* playButton_ = nullptr;
    engine::Button* soundButton_ = nullptr;
    engine::Button* rateButton_ = nullptr;
    engine::Button* moreButton_ = nullptr;
    engine::Button* cornerButton_ = nullptr;
    bool buttonsLive_ = true;
    int gatePurpose_ = 0;  // 1 rate, 2 more games, 3 the parent's corner

    ParentalGate* gate_ = nullptr;  // while open
};

}  // namespace game
