// The measuring: the customer stands in the middle without her shoes and the measuring tool lies on the
// desk. Four measurements in a fixed order: the player drags the tool onto a marked point of the body, the
// tape unrolls from there (revealed through a clipping node), a label pops out of the tape box and flies
// onto the paper in the corner, and the hint hand shows the next point. After the fourth, Next comes in.
// Back goes to the dress choice, Next to the cloth choice.
#pragma once
#include <array>

#include "engine/scene/ClippingNode.h"
#include "engine/scene/Sprite.h"
#include "game/kit/PlayScene.h"

namespace game {

class Dress_Size : public PlayScene {
  public:
    static engine::Scene* scene();
    static Dress_Size* create();
    bool init() override;

    // The customer figure without shoes.
    void CREATE_CHAR(engine::Node* holder);

    // The tool reached the current point: the tape unrolls for 2 s.
    void T1_Pause();
    // 2 s after T1_Pause: the label pops out of the tape box.
    void T1_Act(float delay);
    // 1 s after T1_Act: the step ends; the next one starts or the task is done.
    void T1_Resume(float delay);

    static constexpr int kSteps = 4;
    enum Phase { kMeasuring = 1, kDone = 2 };

  protected:
    void onTouchBegan(engine::Touch* touch, engine::Event* event) override;
    void onTouchMoved(engine::Touch* touch, engine::Event* event) override;
    void onTouchEnded(engine::Touch* touch, engine::Event* event) override;
    bool Assist_Holding() const override;

  private:
    // Hint from the tool home to the current step's point.
    void hintToCurrentPoint();
    // Puts the tool back at home and parks the dragged tool and the finger dot.
    void parkDrag();

    engine::Vec2 touchPoint_;
    int phase_ = 0;
    int dragging_ = 0;
    int measureStep_ = 0;
    std::array<engine::Vec2, kSteps> flightTargets_{};

    engine::Node* customerHolder_ = nullptr;
    engine::ClippingNode* tapeClip_ = nullptr;
    engine::Sprite* tapeStencil_ = nullptr;
    engine::Sprite* tape_ = nullptr;
    engine::Sprite* tapeBox_ = nullptr;
    engine::Sprite* paper_ = nullptr;
    std::array<engine::Sprite*, kSteps> paperLabels_{};
    engine::Sprite* desk_ = nullptr;
    engine::Sprite* tool_ = nullptr;
    engine::Sprite* draggedTool_ = nullptr;
    engine::Sprite* fingerDot_ = nullptr;
    std::array<engine::Sprite*, kSteps> targetDots_{};
    engine::Sprite* flyingLabel_ = nullptr;
};

}  // namespace game
