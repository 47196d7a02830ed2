// The cloth choice: a big cloth lies under a grid of twelve colour swatches. Four tasks in order: drag a
// swatch onto the cloth to colour it (STORE_RGB takes the swatch's index); drag the tape case from the side
// panel onto its place at the cloth's left end; pull the tape out along the cloth until the longest cutting
// line shows; drag the marking tool onto the end of that line and watch it trace the line. The step button
// at the bottom right moves from one task to the next; Next comes in at the end. Back goes to the
// measuring, Next to the cutting.
#pragma once
#include <array>

#include "engine/scene/Button.h"
#include "engine/scene/ProgressBar.h"
#include "engine/scene/Sprite.h"
#include "game/kit/PlayScene.h"

namespace game {

class Cloth_Selection : public PlayScene {
  public:
    static engine::Scene* scene();
    static Cloth_Selection* create();
    bool init() override;

    // Shows the selected cutting line alone; the step button only while it is the tenth.
    void Show_Tap_Line();
    // The marking run: the tool reached the line's end, traces it for 2 s while the line blinks.
    void T2_Pause();
    void Line_Action(float delay);
    void Cut_Anim_Start();
    void T2_Resume(float delay);
    void Cut_Anim_Stop();

    static constexpr int kSwatches = 12;
    static constexpr int kLines = 10;
    // The task in progress (sparse codes: the tape case and the tape share task 2).
    enum Phase { kColour = 1, kTapeCase = 2, kTape = 201, kMarking = 3, kDone = 4 };

  protected:
    void onTouchBegan(engine::Touch* touch, engine::Event* event) override;
    void onTouchMoved(engine::Touch* touch, engine::Event* event) override;
    void onTouchEnded(engine::Touch* touch, engine::Event* event) override;
    // The assist mode's questions (game/kit/Assist.h).
    bool Assist_Holding() const override;
    bool Assist_Tap_Goal(engine::Vec2 from, engine::Vec2& goal) const override;
    bool Assist_Idle_Hint() override;

  private:
    void stepButtonPressed();
    void showStepButton(bool on);
    // The handlers of each task.
    void colourBegan();
    void colourMoved();
    void colourEnded();
    void tapeCaseBegan();
    void tapeCaseMoved();
    void tapeCaseEnded();
    void tapeBegan();
    void tapeMoved();
    void markingBegan();
    void markingMoved();
    void markingEnded();
    engine::Vec2 parkedTimesFactors(float at) const;

    engine::Vec2 touchPoint_;
    int phase_ = 0;
    int dragging_ = 0;
    int stepPresses_ = 0;
    int selectedLine_ = 0;
    bool blink_ = true;

    std::array<engine::Sprite*, kSwatches> swatches_{};
    std::array<engine::Sprite*, kSwatches> swatchCopies_{};
    engine::Sprite* bigCloth_ = nullptr;
    engine::Sprite* clothOverlay_ = nullptr;
    engine::ProgressBar* tapeBar_ = nullptr;
    engine::Sprite* tapeHandle_ = nullptr;
    engine::Sprite* sliderDot_ = nullptr;
    std::array<engine::Sprite*, kLines> cuttingLines_{};
    std::array<engine::Sprite*, kLines> lineDots_{};
    engine::Sprite* sidePanel_ = nullptr;
    engine::Sprite* tapeCase_ = nullptr;
    engine::Sprite* draggedCase_ = nullptr;
    engine::Sprite* markingTool_ = nullptr;
    engine::Sprite* draggedTool_ = nullptr;
    engine::Sprite* fingerDot_ = nullptr;
    engine::Layer* chatLayer_ = nullptr;
    engine::Button* stepButton_ = nullptr;
};

}  // namespace game
