// The cutting scene: the chosen cloth becomes the cut pattern of the chosen dress with five desk tools used
// in a fixed order: spray it, iron it, trace the outline with the pen dot by dot, pin it, and cut it with the
// scissors along a dotted path, the waste pieces sliding away as they come free. Reads STORE_WEAR (the dress,
// every table and picture of the pattern) and STORE_RGB (the cloth colour); writes no shared state.
//
// The pen and scissors tasks run in K steps (K = pieces - 1 = 4, 5 or 6): one code path serves every dress,
// the step boundaries come from the dress's tables (CutPath.h).
#pragma once
#include <array>
#include <vector>

#include "engine/scene/ProgressBar.h"
#include "engine/scene/Sprite.h"
#include "game/kit/PlayScene.h"
#include "game/kit/SceneFactory.h"
#include "game/scenes/cutting/CutPath.h"

namespace game {

class Cloth_Cutting : public PlayScene {
  public:
    static engine::Scene* scene() { return makeLayerScene<Cloth_Cutting>("Cloth_Cutting"); }
    static Cloth_Cutting* create() { return createInstance<Cloth_Cutting>(); }
    bool init() override;

    // Cutting phases: the task in progress. 301 and 501 are tool * 100 + 1: the pen / scissors picked up
    // from the cloth after the first dot of their task.
    static constexpr int PHASE_SPRAY = 1, PHASE_IRON = 2, PHASE_PEN = 3, PHASE_PEN_TRACE = 301, PHASE_PIN = 4,
                         PHASE_SCISSORS = 5, PHASE_CUT = 501, PHASE_DONE = 6;
    // Tracing modes: which task the step methods serve.
    static constexpr int MODE_PEN = 3, MODE_SCISSORS = 5;
    // Tags of the reached dots and of the pin spots.
    static constexpr int DOT_REACHED = 1000, PIN_OPEN = 1, PIN_PLACED = 2;
    // The counted moves that finish spraying and ironing.
    static constexpr int RUB_MOVES = 200;

    // --- for tests and the simulator's checks
    int cuttingPhase() const { return cuttingPhase_; }
    int activeTool() const { return activeTool_; }
    int nextOutlineDot() const { return nextOutlineDot_; }
    int nextCutDot() const { return nextCutDot_; }
    const cutting::DressCut& dressTables() const { return cut_; }

    // --- desk change
    void Show_Phase_2(float);
    void Release_Phase_2(float);
    // --- pinning
    void Pin_Hint_Start();
    void Pin_Hint_Stop();
    void Pin_Count(int start);
    // --- point tables and hint runs
    void HDot_SET(int dress);
    void PDot_SET(int dress);
    void CDot_SET(int dress);
    void HDOT_MOVE(int count, int start);
    void CDOT_MOVE(int count, int start);
    // --- steps of the pen and scissors tasks
    void Show_Cutting_Step_1();
    void Show_Cutting_Step_2();
    void Show_Cutting_Step_3();
    void Show_Cutting_Step_4();
    void Show_Cutting_Step_5();
    void Show_Cutting_Step_6();
    void Move_Cut_Part_1(float);
    void Move_Cut_Part_2(float);
    void Move_Cut_Part_3(float);
    void Move_Cut_Part_4(float);
    void Move_Cut_Part_5(float);
    void SHOW_CUT_END();
    void MOVE_CUT_END();
    void Cut_Anim_Start();
    void Cut_Anim_Stop();

  private:
    void onTouchBegan(engine::Touch* touch, engine::Event* event) override;
    void onTouchMoved(engine::Touch* touch, engine::Event* event) override;
    void onTouchEnded(engine::Touch* touch, engine::Event* event) override;
    // The assist mode's questions (game/kit/Assist.h).
    bool Assist_Holding() const override;
    bool Assist_Tool_At(engine::Vec2 at, engine::Vec2& tool) const override;
    bool Assist_Idle_Hint() override;

    // Spraying and ironing: the same counted rubbing with a different overlay and end.
    void rubMove(int tool, engine::Vec2 at);
    void penMove(engine::Vec2 at);
    void penTraceMove(engine::Vec2 at);
    void scissorsMove(engine::Vec2 at);
    void cutMove(engine::Vec2 at);
    void pinMove(engine::Vec2 at);
    // Step k + 1 (2 to 6) of the pen or scissors task; follow-up k (1 to 5) after a waste piece fell.
    void Show_Cutting_Step(int step);
    void Move_Cut_Part(int k);
    // The hint hand runs over `count` of `points` from `start`.
    void hintRun(const std::vector<engine::Vec2>& points, int count, int start);
    // The pulse of a desk tool (button form) and its stop.
    void pulseDeskTool(int tool) { SCALE_START(2, deskTools_[tool]); }
    void stopDeskTool(int tool) { SCALE_STOP(2, deskTools_[tool]); }
    void park(engine::Node* node) { node->setPosition(engine::kParked); }
    void placeFinger(int tool, engine::Vec2 at);
    bool fingerMeets(int tool, const engine::Node* target) const;
    void hideToolParticles();
    // Slides waste piece `piece` by its offset over 1 s while it fades out over 2 s.
    void dropWastePiece(int piece);
    void showCutDots(int from, int to, bool shown);
    // Outline index s_k / cut index c_k of edge cut k, and the k whose s_k (c_k) is i, or 0.
    int edgeCutAtOutline(int i) const;
    int edgeCutAtCut(int i) const;

    // --- step state
    int cuttingPhase_ = 0;
    int activeTool_ = 0;
    int tracingMode_ = 0;
    int nextOutlineDot_ = 0, nextCutDot_ = 0;
    // --- the dress cutting table for STORE_WEAR
    int outlineDotCount_ = 0, pinCount_ = 0, cutDotCount_ = 0, pieceCount_ = 0, lineCount_ = 0;
    int K_ = 0;
    cutting::DressCut cut_;

    // --- data
    std::array<engine::Color3B, 12> colourPalette_{};
    std::vector<engine::Vec2> outlinePoints_, pinPoints_, cutPoints_;
    std::array<engine::Vec2, 6> deskPositions_{};  // by tool 1 to 5

    // --- pictures (owned by the scene graph)
    engine::Sprite* cloth_ = nullptr;
    engine::Sprite* crumpleOverlay_ = nullptr;
    engine::Sprite* waterOverlay_ = nullptr;
    engine::Sprite* progressBack_ = nullptr;
    engine::ProgressBar* progressBar_ = nullptr;
    std::vector<engine::Sprite*> pieces_, lines_;
    std::vector<engine::Sprite*> outlineDots_, pinSpots_, pins_, cutDots_;
    std::array<engine::Sprite*, 10> pinMarkers_{};
    std::array<engine::Sprite*, 6> deskTools_{}, liftedTools_{}, fingerDots_{};  // by tool 1 to 5
    engine::Node* sprayParticles_ = nullptr;
    engine::Node* ironParticles_ = nullptr;
    engine::Node* penParticles_ = nullptr;
    engine::Node* pinParticles_ = nullptr;
    engine::Node* cutParticles_ = nullptr;
};

}  // namespace game
