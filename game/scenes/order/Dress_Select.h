// The dress choice: a big frame shows the dress in progress and a strip of thumbnails along the bottom
// offers the customer's dresses (10 for kind B, 19 for kind G). Taking a thumbnail puts that dress into the
// frame and into STORE_WEAR; touching the frame takes the dress already shown. The first take brings the
// Next button in. Back goes to the customer arrival, Next to the measuring.
#pragma once
#include <vector>

#include "engine/scene/Button.h"
#include "engine/scene/ScrollView.h"
#include "engine/scene/Sprite.h"
#include "game/kit/PlayScene.h"

namespace game {

class Dress_Select : public PlayScene {
  public:
    static engine::Scene* scene();
    static Dress_Select* create();
    bool init() override;

    // How many dresses the strip offers for a face: 10 for faces 1, 3, 5, else 19.
    static int dressCount(int face);

    // "Clear_Part.plist" at the middle of the node's content size, on the node at z 100.
    void CLEAN_PART(engine::Node* node);
    // Back, Next, the strip and every dress button.
    void TOUCH_DISABLE() override;
    void TOUCH_ENABLE() override;

    // The Next button's tag: whether a dress has been taken.
    enum TakenFlag { kNotTaken = 0, kTaken = 1 };

  protected:
    void onTouchBegan(engine::Touch* touch, engine::Event* event) override;
    void onTouchMoved(engine::Touch* touch, engine::Event* event) override;
    void onTouchEnded(engine::Touch* touch, engine::Event* event) override;
    bool Assist_Idle_Hint() override;

  private:
    // Click on dress button i (0-based).
    void takeDress(int i);
    // The first take: Next comes in with a voice cue (once).
    void firstTake();

    engine::Vec2 touchPoint_;
    int dressCount_ = 0;
    std::vector<engine::Vec2> thumbPositions_;
    engine::Sprite* frame_ = nullptr;
    engine::Sprite* preview_ = nullptr;
    engine::Sprite* stripHolder_ = nullptr;
    engine::ScrollView* strip_ = nullptr;
    std::vector<engine::Button*> dressButtons_;
};

}  // namespace game
