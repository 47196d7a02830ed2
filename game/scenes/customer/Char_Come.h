// The customer arrival: a new customer is drawn at random, the double door slides open, she walks in to
// the counter, the doors close behind her, she asks for a dress, the tailor answers and the game moves on
// to the dress choice by itself. While the dialogue runs the doors open and shut when tapped. Home leads
// back to the title screen.
#pragma once
#include <cstddef>
#include <vector>

#include "engine/scene/Sprite.h"
#include "game/kit/PlayScene.h"

namespace game {

class Char_Come : public PlayScene {
  public:
    static engine::Scene* scene();
    static Char_Come* create();
    bool init() override;

    // Chooses the customer's clothes for a face: shuffles the kind's lists and takes the first of each;
    // the dress in progress goes back to 1.
    void SET_WEAR(int face);
    void CREATE_CHAR(engine::Node* holder);

    // The timed steps, each scheduling the next.
    void START_STEP_1();
    void START_STEP_2();
    void START_STEP_3();
    void START_STEP_4();
    void START_STEP_5();
    void START_STEP_6();
    // The end of a door slide started by a tap: 1 opened, 2 closed; other types do nothing.
    void DOOR_MTD(int type);

    // Door state in the door layer's tag.
    enum DoorState { kDoorMoving = 0, kDoorClosed = 1, kDoorOpen = 2 };

  protected:
    void onTouchBegan(engine::Touch* touch, engine::Event* event) override;

  private:
    // Runs timed step i (from 0) and schedules the one after it.
    void runStep(std::size_t i);
    void slideDoors(float rightBy, float duration);

    std::vector<int> tops_, bottoms_;  // the current customer's candidate lists
    engine::Layer* doorLayer_ = nullptr;
    engine::Sprite* rightDoor_ = nullptr;
    engine::Sprite* leftDoor_ = nullptr;
    engine::Node* customerHolder_ = nullptr;
    engine::Sprite* desk_ = nullptr;
    bool doorTouch_ = false;
};

}  // namespace game
