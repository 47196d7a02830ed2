// The dress-up: the last scene of a visit. The customer stands in the dress just made; in three steps kept
// in the tags of Back and Next the player decorates the picture with stickers (and may throw some into the
// dustbin), chooses a backdrop, and sees her off: she steps forward, the shop's doors close behind her and
// she thanks the player with a bubble, a cheer and hearts. Next from the farewell brings the next customer.
#pragma once
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/input/Events.h"
#include "engine/scene/Button.h"
#include "engine/scene/Scene.h"
#include "engine/scene/ScrollView.h"
#include "engine/scene/Sprite.h"

namespace game {

struct BubbleLook;

class DressUp : public engine::Scene {
  public:
    static engine::Scene* scene();
    static DressUp* create();
    bool init() override;

    // The customer in her new dress (the wear rule of STORE_WEAR).
    void CREATE_CHAR(engine::Node* holder);
    // Shows the thumbnail list of category i + 1 (i from 0 to 3).
    void THUMB_SHOW(int i);
    // Places a new sticker of the chosen category and kind at the touch point; it is selected at once.
    void Create_Sticker();
    // The thank-you: bubble, cheer by kind and hearts. The argument is not used.
    void Heart_Part(engine::Node* node);
    // The farewell scenery, as children of the background picture; schedules Heart_Part.
    void OUT_CREATE(engine::Node* background);
    // After a step change: stickers may be touched again and Back and Next are touchable.
    void Back_Method(float dt);

    // The dress-up step, 1 to 3 (the tag of Back and Next).
    int step() const { return nextButton_ ? nextButton_->getTag() : 0; }

    // Member values the tests read.
    static constexpr int kNoSticker = 1000;
    bool stickerTouchesAllowed() const { return stickerTouches_; }
    bool stickerChosen() const { return stickerChosen_; }
    int selectedSticker() const { return selectedSticker_; }
    int stickerCategory() const { return stickerCategory_; }
    int stickerKind() const { return stickerKind_; }
    const std::vector<engine::Sprite*>& stickers() const { return stickers_; }

  private:
    void onNextClicked();
    void onBackClicked();
    void onBackgroundClicked();
    void onCategoryClicked(int i);
    void onThumbClicked(int j);
    bool onTouchBegan(engine::Touch* touch);
    void onTouchMoved(engine::Touch* touch);
    void onTouchEnded(engine::Touch* touch);
    // Stores the touch point (scene coordinates) and returns it in the show node's coordinates.
    engine::Vec2 takeTouch(const engine::Touch* touch);
    bool overDustbin(engine::Vec2 showPoint) const;
    void setStep(int step);
    // Shows one of her bubbles in the chat layer, its tail at her head wherever the show node has her.
    void say(const BubbleLook& look);
    engine::Button* makeButton(const std::string& picture, engine::Vec2 at, int z);

    engine::Size winSize_;
    engine::Vec2 touchPoint_;
    bool stickerTouches_ = false, stickerChosen_ = false;
    int selectedSticker_ = kNoSticker;
    int stickerCategory_ = 1, stickerKind_ = 1;
    int thumbCount_ = 0, thumbListHeight_ = 0;
    std::vector<engine::Vec2> categoryPositions_;
    std::vector<engine::Button*> categoryButtons_;
    std::vector<engine::Vec2> thumbPositions_;
    std::vector<engine::Button*> thumbButtons_;
    std::vector<engine::Sprite*> stickers_;

    engine::Sprite* background_ = nullptr;
    engine::Node* showNode_ = nullptr;
    engine::Node* customerHolder_ = nullptr;
    engine::Sprite* dustbin_ = nullptr;
    engine::Sprite* dustbinLid_ = nullptr;
    engine::Node* categoryBar_ = nullptr;
    engine::Sprite* thumbPanel_ = nullptr;
    engine::ScrollView* thumbList_ = nullptr;
    engine::Layer* chatLayer_ = nullptr;
    engine::Button* backButton_ = nullptr;
    engine::Button* nextButton_ = nullptr;
    engine::Button* backgroundButton_ = nullptr;
};

}  // namespace game
