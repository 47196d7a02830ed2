// Machine set-up and the sewing machine: tools placed in order, reels, and the swipe reading with its
// threshold, direction order and segments.
#include "game/scenes/sewing/Machine_Screen.h"
#include "game/scenes/sewing/Machine_Set.h"
#include "tests/game/test_customer_fixture.h"

namespace {

using game::kStitchTable;
using game::Machine_Screen;
using game::Machine_Set;

// Gives the scene's first child as a T, or null when that child is of another type. The scene must
// already have a child, since front() on an empty list is undefined.
template <class T>
T* layerOf(engine::Scene* s) {
    return dynamic_cast<T*>(s->getChildren().front());
}

class SewingTest : public CustomerSceneTest {
  protected:
    Machine_Screen* sew = nullptr;
    void startSewing() {
        start(Machine_Screen::scene());
        sew = layerOf<Machine_Screen>(running());
        ASSERT_NE(sew, nullptr);
        frames(1);
    }
    // A stroke from (400, 300) by `by`, read over a few frames, then the finger lifted.
    void stroke(engine::Vec2 by, bool lift = true) {
        engine::Vec2 from{400, 300};
        down(from);
        frames(1);
        move(from + by);
        frames(2);
        if (lift) up(from + by);
    }
    // Sews the current segment with a swipe its table row accepts: up if allowed, otherwise left,
    // otherwise right, so the two-way step 7 gets up. Steps count from 1 and rows from 0. The wait
    // outlasts the segment by 0.1 s, because a stroke made while it runs would be ignored.
    void sewSegment() {
        const auto& row = kStitchTable[sew->sewingStep() - 1];
        engine::Vec2 by = (row.swipes & game::kSwipeUp)     ? engine::Vec2(0, 80)
                          : (row.swipes & game::kSwipeLeft) ? engine::Vec2(-80, 0)
                                                            : engine::Vec2(80, 0);
        stroke(by);
        wait(row.seconds + 0.1);
    }
    engine::Node* cloth() { return findPicture(running(), "MSN_Cloth.png"); }
};

// The vertical swipe is measured against the width too: 5% of the 1024 height would be 51.2, and
// 38.5 would not pass.
TEST_F(SewingTest, SwipeMustBeLongerThanFivePercentOfTheWidth) {
    startSewing();
    stroke({0, 38.4f});  // exactly 0.05 x 768: not enough
    EXPECT_EQ(sew->sewingStep(), 1);
    stroke({0, 38.5f});
    EXPECT_EQ(sew->sewingStep(), 2);
}

TEST_F(SewingTest, WrongDirectionIsUsedUpUntilTheFingerIsLifted) {
    startSewing();
    stroke({80, 0}, false);  // right at an up step: recognised and cleared
    // This point is 100 above where the finger went down, far beyond 38.4, so distance is not what
    // keeps the step at 1.
    move({400, 400});        // then up with the same finger: not read any more
    frames(3);
    up({400, 400});
    EXPECT_EQ(sew->sewingStep(), 1);
    stroke({0, 80});
    EXPECT_EQ(sew->sewingStep(), 2);
}

TEST_F(SewingTest, HorizontalTestComesFirstAtTheTwoWayStep) {
    startSewing();
    for (int i = 0; i < 6; ++i) sewSegment();
    ASSERT_EQ(sew->sewingStep(), 7);
    // Both parts exceed 38.4. If the vertical part were tested first, this would read as up and
    // sew step 7.
    stroke({-60, 60});  // left and up reads as left: step 7 takes right or up
    EXPECT_EQ(sew->sewingStep(), 7);
    stroke({60, 60});  // up and right is accepted
    EXPECT_EQ(sew->sewingStep(), 8);
}

TEST_F(SewingTest, SwipesDuringASegmentAreUnseen) {
    startSewing();
    // The step goes up when the segment starts, not when it ends, so 2 is expected before and
    // after the ignored stroke.
    stroke({0, 80});
    ASSERT_EQ(sew->sewingStep(), 2);
    stroke({-80, 0});  // during the 2 s segment: the listener is paused
    EXPECT_EQ(sew->sewingStep(), 2);
}

TEST_F(SewingTest, FifteenSegmentsMoveTheClothAndTurnEveryDotGreen) {
    startSewing();
    engine::Vec2 start = cloth()->getPosition();
    for (int i = 0; i < 15; ++i) sewSegment();
    EXPECT_EQ(sew->sewingStep(), 16);
    engine::Vec2 moved = cloth()->getPosition() - start;
    EXPECT_NEAR(moved.x, 2, 1e-3);
    EXPECT_NEAR(moved.y, 940, 1e-3);
    int green = 0;
    std::vector<engine::Node*> all;
    running()->collectDrawOrder(all);
    for (auto* n : all)
        if (n->dumpPicture() == "Dot_Hint.png" && n->getColor() == engine::Color3B{0, 255, 0}) ++green;
    EXPECT_EQ(green, 15);
    wait(1.2);
    auto* next = findPicture(running(), "BTN_Next.png");
    EXPECT_NEAR(next->getPositionX(), 708, 0.01);
    // Uses stroke directly, because sewSegment at step 16 would look up a sixteenth row.
    stroke({0, 80});
    EXPECT_EQ(sew->sewingStep(), 16);
}

TEST_F(SewingTest, SewingSoundLoopsOnceAndStopsAtTheSegmentEndAndWithSoundOff) {
    startSewing();
    stroke({0, 80});
    EXPECT_EQ(audio.loopingEffects(), std::vector<std::string>{"Twizzer.mp3"});
    EXPECT_EQ(game::VocalSoundFlag, 1);
    wait(2.1);
    EXPECT_TRUE(audio.loopingEffects().empty());
    EXPECT_EQ(game::VocalSoundFlag, 0);
    game::MUSIC = 0;
    // Discards the effects noted so far, so the check below covers just the segment sewn with
    // sound off, which must still advance the step.
    effects();
    sewSegment();
    EXPECT_EQ(sew->sewingStep(), 3);
    EXPECT_TRUE(effects().empty());
    EXPECT_EQ(game::VocalSoundFlag, 0);
}

TEST_F(SewingTest, BackDuringASegmentLeavesNoLoopPlaying) {
    startSewing();
    stroke({0, 80});
    ASSERT_FALSE(audio.loopingEffects().empty());
    tap({60, 1024 - 160});
    // 0.6 s is shorter than the 2 s segment, so the loop must have been stopped by leaving the
    // scene, not by the segment's end.
    wait(0.6);
    EXPECT_EQ(runningClass(), "Machine_Set");
    EXPECT_TRUE(audio.loopingEffects().empty());
}

class SetUpTest : public CustomerSceneTest {
  protected:
    Machine_Set* set = nullptr;
    void SetUp() override {
        CustomerSceneTest::SetUp();
        start(Machine_Set::scene());
        set = layerOf<Machine_Set>(running());
        frames(1);
    }
    engine::Node* tool(int n) { return findPicture(running(), "MS_Desk_Tool_" + std::to_string(n) + ".png"); }
    // A touch point 30 above the tool's position, worked out anew at each call, so it follows a
    // tool that has moved.
    engine::Vec2 grip(int n) { return tool(n)->getPosition() + engine::Vec2(0, 30); }
};

TEST_F(SetUpTest, ToolsGoInOrderAndAShortDragPutsTheToolBack) {
    // The same drop point is accepted for tool 2 further down, so here it is the order that
    // refuses it.
    drag(grip(2), {350, 250});  // tool 2 in step 1: nothing
    EXPECT_EQ(set->step(), 1);
    EXPECT_TRUE(tool(2)->isVisible());
    drag(grip(1), grip(1) + engine::Vec2(0, 40));  // short: back on the desk, no longer pulsing
    EXPECT_EQ(set->step(), 1);
    EXPECT_TRUE(tool(1)->isVisible());
    EXPECT_EQ(tool(1)->getNumberOfRunningActions(), 0);
    EXPECT_EQ(effects().back(), "Sparkle_S_7.mp3");
    drag(grip(1), {384, 200});
    wait(1.1);
    EXPECT_EQ(set->step(), 2);
    drag(grip(2), {350, 250});
    wait(1.1);
    EXPECT_EQ(set->step(), 3);
}

TEST_F(SetUpTest, ReelsOnlyAfterBothToolsAndLaterTapsOnlyChangeTheThread) {
    auto* reel = findPicture(running(), "MS_Rill_3.png");
    EXPECT_GT(reel->getWorldBoundingBox().minX(), 10000);  // parked off screen
    drag(grip(1), {384, 200});
    wait(1.1);
    drag(grip(2), {350, 250});
    wait(1.1);
    // Read after the second tool is in place; before that the box would give the parked position
    // beyond 10000.
    engine::Rect box = reel->getWorldBoundingBox();
    tap({box.midX(), box.midY()});
    // Reel pictures count from 1 and RILL_CLR from 0, so picture 3 gives 2 and picture 6 gives 5.
    EXPECT_EQ(game::RILL_CLR, 2);
    EXPECT_EQ(set->step(), 4);
    wait(1.1);
    effects();
    engine::Rect other = findPicture(running(), "MS_Rill_6.png")->getWorldBoundingBox();
    tap({other.midX(), other.midY()});
    EXPECT_EQ(game::RILL_CLR, 5);
    auto fx = effects();
    EXPECT_EQ(fx, std::vector<std::string>{"Sparkle_S_2.mp3"});  // no completion sparkle again
}

}  // namespace
