// The sewing machine: the machine stands still at the top; each accepted swipe sews one of fifteen
// segments, gliding the cloth under the needle while the thread shows where the stitch line has passed.
#pragma once
#include <array>
#include <vector>

#include "engine/core/Color.h"
#include "engine/scene/ClippingNode.h"
#include "game/kit/PlayScene.h"
#include "game/kit/SceneFactory.h"
#include "game/scenes/sewing/StitchTable.h"

namespace game {

class Machine_Screen : public PlayScene {
  public:
    static engine::Scene* scene() { return makeLayerScene<Machine_Screen>("Machine_Screen"); }
    static Machine_Screen* create() { return createInstance<Machine_Screen>(); }
    bool init() override;
    // The swipe reading, every frame.
    void update(float dt) override;
    void Machine_Start();
    void Machine_Stop(float);

    int sewingStep() const { return step_; }

  private:
    void onTouchBegan(engine::Touch* touch, engine::Event* event) override;
    void onTouchMoved(engine::Touch* touch, engine::Event* event) override;
    void onTouchEnded(engine::Touch* touch, engine::Event* event) override;
    void showHint(int step);
    // A thread reveal: the fill shows only where its moving stencil has pixels.
    engine::Sprite* addReveal(const char* stencil, const char* fill, engine::Vec2 fillAnchor);

    int step_ = 1;  // the segment to start next, 16 when all is sewn
    float duration_ = 2;
    engine::Vec2 offset_;
    bool swipe_ = false;
    int fingerDown_ = 0;
    engine::Vec2 swipeStart_, swipeCurrent_;
    std::vector<engine::Color3B> palette_, threadPalette_;
    engine::Sprite* cloth_ = nullptr;
    engine::Sprite* dashedLine_ = nullptr;
    std::array<engine::Sprite*, kStitchSteps> dots_{};
    std::vector<engine::Sprite*> stencils_;
    engine::Sprite* body_ = nullptr;
    std::vector<engine::Sprite*> shaking_;  // machine parts 2, 3 and 5
    engine::Node* sparkle_ = nullptr;
};

}  // namespace game
