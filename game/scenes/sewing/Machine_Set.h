// The machine set-up: two desk tools dragged onto their places in order (the machine appears, then the cloth
// on it), then a thread reel tapped; the reel's index goes to RILL_CLR and tints the thread.
#pragma once
#include <array>
#include <vector>

#include "engine/core/Color.h"
#include "game/kit/PlayScene.h"
#include "game/kit/SceneFactory.h"

namespace game {

class Machine_Set : public PlayScene {
  public:
    static engine::Scene* scene() { return makeLayerScene<Machine_Set>("Machine_Set"); }
    static Machine_Set* create() { return createInstance<Machine_Set>(); }
    bool init() override;

    // A desk tool has reached its target (tool = the set-up step).
    void T1_Pause(int tool);
    void T1_Resume(float);
    void reelClicked(int i);

    int step() const { return step_; }
    static constexpr int kReels = 8;

  private:
    void onTouchBegan(engine::Touch* touch, engine::Event* event) override;
    void onTouchMoved(engine::Touch* touch, engine::Event* event) override;
    void onTouchEnded(engine::Touch* touch, engine::Event* event) override;
    // The assist mode's questions (game/kit/Assist.h).
    bool Assist_Holding() const override { return draggedTool() != 0; }
    bool Assist_Idle_Hint() override;
    // The tool being dragged in this step, or 0.
    int draggedTool() const;
    void parkHint();

    int step_ = 1;     // 1 first tool, 2 second tool, 3 choose a reel, 4 done
    int carried_ = 0;  // the desk tool whose drag began on it in this step
    engine::Vec2 touchPoint_;
    std::vector<engine::Color3B> palette_, threadPalette_;
    std::vector<engine::Button*> reels_;
    // Indexed by tool number 1 and 2 (entry 0 unused).
    std::array<engine::Sprite*, 3> deskTool_{}, liftedTool_{}, carryMarker_{}, targetMarker_{};
    engine::Sprite* machine_ = nullptr;
    engine::Sprite* thread_ = nullptr;
    engine::Sprite* reelPanel_ = nullptr;
    engine::Sprite* deskPanel_ = nullptr;
    engine::Sprite* reelPicture_ = nullptr;
};

}  // namespace game
