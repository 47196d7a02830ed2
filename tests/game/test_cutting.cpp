// The cutting scene: its per-dress tables and cut path, the counted rubbing of spraying and ironing, the
// paused desk change, the dot-by-dot tracing, one pin per pick-up, the waste pieces by K, and the end state.
#include <algorithm>

#include "engine/scene/Button.h"
#include "engine/scene/ProgressBar.h"
#include "tests/game/test_cutting_fixture.h"

namespace {

using game::Cloth_Cutting;
using game::cutting::CutPoint;
using game::cutting::dressCut;

// --- tables

TEST(CuttingTables, EveryDressHasConsistentTablesAndCutPath) {
    // Each dress keeps the same arithmetic around K, its number of segments. There is one pattern
    // piece and K waste pieces, and 2 * K lines, K for the pen and K for the scissors. The cut
    // path holds one dot for the starting edge point, the n outline dots, and two more for each of
    // the K - 1 inner corners, where the scissors go out to the edge and come back.
    for (int dress = 1; dress <= 19; ++dress) {
        SCOPED_TRACE("dress " + std::to_string(dress));
        const auto d = dressCut(dress);
        const int n = d.outlineDots, K = d.K;
        // K and, further down, the sizes of s, edge and c are asserted rather than expected,
        // because the loops below index these tables up to K.
        ASSERT_GE(K, 4);
        ASSERT_LE(K, 6);
        EXPECT_EQ(d.pieces, K + 1);
        EXPECT_EQ(d.lines, 2 * d.pieces - 2);
        EXPECT_EQ(static_cast<int>(d.outline.size()), n);
        EXPECT_EQ(d.outline.back(), d.outline.front());
        EXPECT_EQ(static_cast<int>(d.pinPoints.size()), d.pins);
        EXPECT_EQ(d.pins, dress == 1 ? 7 : 5);
        ASSERT_EQ(static_cast<int>(d.s.size()), K + 1);
        ASSERT_EQ(static_cast<int>(d.edge.size()), K);
        ASSERT_EQ(static_cast<int>(d.c.size()), K + 1);
        EXPECT_EQ(static_cast<int>(d.cut.size()), d.cutDots);
        EXPECT_EQ(d.cutDots, 1 + n + 2 * (K - 1));
        EXPECT_EQ(d.s.front(), 0);
        EXPECT_EQ(d.s.back(), n - 1);
        EXPECT_EQ(d.c.back(), d.cutDots - 1);
        EXPECT_EQ(d.cut.back(), d.outline.front());
        for (int k = 1; k <= K; ++k) {
            // Segment k runs from s[k - 1] to s[k] with both ends counted, so neighbours share a
            // dot. Lengths have to stay within 2 to 8, as hintMoveSeconds gives 0 for 1 dot and
            // for 9.
            EXPECT_LT(d.s[k - 1], d.s[k]);
            const int outlineSeg = d.s[k] - d.s[k - 1] + 1, cutSeg = d.c[k] - d.c[k - 1] + 1;
            EXPECT_TRUE(outlineSeg >= 2 && outlineSeg <= 8) << "outline segment " << k << ": " << outlineSeg;
            EXPECT_TRUE(cutSeg >= 2 && cutSeg <= 8) << "cut segment " << k << ": " << cutSeg;
        }
        for (int k = 0; k < K; ++k) EXPECT_EQ(d.cut[d.c[k]], d.edge[k]) << "edge point " << k;
        for (int k = 1; k < K; ++k) {
            // out to the edge and back the same way: the corner is visited twice
            EXPECT_EQ(d.cut[d.c[k] - 1], d.outline[d.s[k]]);
            EXPECT_EQ(d.cut[d.c[k] + 1], d.outline[d.s[k]]);
        }
    }
    // Numbers just outside 1 to 19 yield empty tables, in place of another dress's data.
    EXPECT_EQ(dressCut(0).K, 0);
    EXPECT_EQ(dressCut(20).outlineDots, 0);
}

TEST(CuttingTables, DressOneWorkedExample) {
    // With 16 outline dots and K = 5 the path has 1 + 16 + 2 * 4 = 25 dots, so c ends at 24. For
    // an inner corner c[k] = s[k] + 2 * k: the first one, outline index 5, gives 5 + 2 = 7. Path
    // indices 1 to 6 repeat outline indices 0 to 5, index 7 is the edge point, and index 8 is
    // outline index 5 again.
    const auto d = dressCut(1);
    EXPECT_EQ(d.s, (std::vector<int>{0, 5, 7, 11, 13, 15}));
    EXPECT_EQ(d.c, (std::vector<int>{0, 7, 11, 17, 21, 24}));
    EXPECT_EQ(d.cut[0], (CutPoint{208, 737}));
    EXPECT_EQ(d.cut[1], (CutPoint{238, 690}));
    EXPECT_EQ(d.cut[7], (CutPoint{479, 739}));
    EXPECT_EQ(d.cut[8], (CutPoint{456, 690}));
}

TEST(CuttingTables, HintRunSecondsByCountAndWasteOffsetsByK) {
    // Each pair is the number of dots in a hint run and the seconds the hand takes for one move
    // between two of them. Runs with more dots move faster, down to 0.5 s, and the counts -1, 0, 1
    // and 9 give 0.
    const std::vector<std::pair<int, float>> seconds{{0, 0},    {1, 0},    {2, 2},    {3, 1},   {4, 0.7f},
                                                     {5, 0.5f}, {7, 0.5f}, {8, 0.5f}, {9, 0.f}, {-1, 0}};
    for (auto [count, s] : seconds) EXPECT_FLOAT_EQ(game::cutting::hintMoveSeconds(count), s) << count;

    const std::vector<std::vector<CutPoint>> offsets{
        {{0, 50}, {50, 50}, {0, -50}, {-50, 0}},
        {{0, 50}, {50, 50}, {50, -50}, {-50, -50}, {-50, 50}},
        {{0, 50}, {50, 50}, {50, -50}, {0, -50}, {-50, -50}, {-50, 50}},
    };
    // Rows start at K = 4 and waste pieces at 1, since piece 0 is the pattern, which stays. For K
    // = 5, piece 3 reads offsets[1][2], which is (50, -50).
    for (int K = 4; K <= 6; ++K)
        for (int p = 1; p <= K; ++p)
            EXPECT_EQ(game::cutting::wasteOffset(K, p), offsets[K - 4][p - 1]) << "K " << K << " piece " << p;
    EXPECT_EQ(game::cutting::wasteOffset(4, 5), (CutPoint{}));
}

// --- spraying and ironing

TEST_F(CuttingTest, SprayingCountsTwoHundredMovesOverTheClothAndKeepsTheCountWhenLifted) {
    open(1);
    auto* water = picture("CC_Cloth_Water.png");
    auto* bar = dynamic_cast<engine::ProgressBar*>(
        find([](engine::Node* n) { return std::string(n->typeName()) == "ProgressBar"; }));
    ASSERT_NE(bar, nullptr);
    const Vec2 over = working(1, clothMiddle());

    // touching desk tool 2 first does nothing
    down(onScreen(deskTool(2)));
    move(working(2, clothMiddle()));
    up(over);
    EXPECT_EQ(picture("CC_Cloth_Crush_1.png")->getTag(), 0);

    down(onScreen(deskTool(1)));
    move({5, 1000});  // the spray follows the finger off the cloth, but nothing counts
    EXPECT_EQ(water->getTag(), 0);
    EXPECT_FALSE(deskTool(1)->isVisible());
    // Each move over the cloth adds one to the water's tag, which is the counter, and one step to
    // its opacity. The bar gets half the count in whole numbers: 5 moves show 2, and 120 show 60.
    for (int n = 1; n <= 120; ++n) {
        move(over);
        ASSERT_EQ(water->getTag(), n);
        ASSERT_FLOAT_EQ(bar->getPercent(), static_cast<float>(n / 2)) << n;
        ASSERT_EQ(water->getOpacity(), n);
    }
    up(over);
    EXPECT_TRUE(audio.loopingEffects().empty());
    EXPECT_TRUE(deskTool(1)->isVisible());

    down(onScreen(deskTool(1)));
    // The lift kept the count of 120, so these 79 moves bring it to 199, one short of the change
    // of phase.
    for (int n = 121; n <= 199; ++n) move(over);
    EXPECT_EQ(cut->cuttingPhase(), Cloth_Cutting::PHASE_SPRAY);
    EXPECT_EQ(audio.loopingEffects(), std::vector<std::string>{"Liquid_S.mp3"});
    // Move 200 ends spraying at once, with the finger still down: the sound loop stops, the water
    // goes to full opacity and the cloth gets its next picture. The cloth is read through the
    // pointer taken in open(), since a search for its first picture would no longer find it.
    move(over);
    EXPECT_EQ(cut->cuttingPhase(), Cloth_Cutting::PHASE_IRON);
    EXPECT_EQ(water->getOpacity(), 255);
    EXPECT_TRUE(audio.loopingEffects().empty());
    EXPECT_EQ(cloth->getPicture(), "CC_Main_Cloth_2.png");
    move(over);  // the same touch goes on without effect
    EXPECT_EQ(water->getTag(), 200);
    up(over);

    rub(2, 200);
    EXPECT_EQ(cut->cuttingPhase(), Cloth_Cutting::PHASE_PEN);
    EXPECT_EQ(water->getOpacity(), 0);
    EXPECT_EQ(picture("CC_Cloth_Crush_1.png")->getOpacity(), 0);
    EXPECT_EQ(cloth->getPicture(), "CC_Main_Cloth_3.png");
}

// The working point counts where it lies on the cloth as seen, on every profile's vertical scale: near the
// cloth's bottom edge it counts, above the cloth's top it does not (the cloth's box is in the content layer,
// the working point in the cloth, 190 units apart).
class RubWhereSeen : public CuttingTest, public ::testing::WithParamInterface<float> {};

TEST_P(RubWhereSeen, OnlyMovesOverTheClothCount) {
    game::SCALE_Y = GetParam();
    open(1);
    const engine::Size size = cloth->getContentSize();
    const Vec2 nearBottom{size.width / 2, 12}, above{size.width / 2, size.height + 190};
    for (int tool : {1, 2}) {
        SCOPED_TRACE(tool == 1 ? "spraying" : "ironing");
        engine::Node* counter = picture(tool == 1 ? "CC_Cloth_Water.png" : "CC_Cloth_Crush_1.png");
        down(onScreen(deskTool(tool)));
        for (int i = 0; i < 10; ++i) move(working(tool, above + Vec2(static_cast<float>(i), 0)));
        EXPECT_EQ(counter->getTag(), 0);
        for (int i = 0; i < 10; ++i) move(working(tool, nearBottom + Vec2(static_cast<float>(i), 0)));
        EXPECT_EQ(counter->getTag(), 10);
        up(working(tool, nearBottom));
        // The ten moves counted above outlast the release, so RUB_MOVES - 10 more are enough to
        // end the phase. The next phase's number is one above the tool's.
        rub(tool, Cloth_Cutting::RUB_MOVES - 10);
        EXPECT_EQ(cut->cuttingPhase(), tool + 1);
    }
}

INSTANTIATE_TEST_SUITE_P(Profiles, RubWhereSeen, ::testing::Values(1.0f, 0.75f, 0.65f));

TEST_F(CuttingTest, TouchesDoNothingUntilTheDeskChangeHasEnded) {
    open(2);
    rub(1, 200);
    rub(2, 200);
    // During the change the desk slides one canvas width, 768, to the left. The pen is to stand at
    // (154, 5), so its place is worked out before the slide, and the touch falls 40 units above
    // it, at (154, 45).
    const Vec2 penOnDesk = deskTool(3)->getPosition() - Vec2(768, 0) + Vec2(0, 40);
    wait(0.5);  // the pen is still off-screen
    down(penOnDesk);
    EXPECT_EQ(cut->activeTool(), 0);
    up(penOnDesk);
    wait(1.0);  // the desk change: touches paused
    down(penOnDesk);
    EXPECT_EQ(cut->activeTool(), 0);
    up(penOnDesk);
    wait(0.55);
    // The cut pieces take over from the cloth's picture. The faded cloth node remains the frame of
    // reference from which working() gets its touch points.
    EXPECT_EQ(cloth->getOpacity(), 0);
    EXPECT_TRUE(piece(0)->isVisible());
    EXPECT_EQ(deskTool(3)->getPosition(), Vec2(154, 5));
    EXPECT_EQ(deskTool(1)->getPosition(), Vec2(184 - 768, 5));
    down(penOnDesk);
    EXPECT_EQ(cut->activeTool(), 3);
}

// --- tracing

TEST_F(CuttingTest, PenHintRunsAndOnlyTheNextDotCountsOncePerMove) {
    open(1);
    sprayAndIron();
    const auto& d = tables();
    auto* hand = picture("Hint_Hand.png");
    auto point = [&](int i) { return vec(d.outline[i]); };

    down(onScreen(deskTool(3)));
    EXPECT_EQ(hand->getPosition(), point(0));  // tap hint on dot 1
    move(working(3, point(2)));                // shows the dots, reaches none
    EXPECT_TRUE(picture("Num_Hint_1.png")->isVisibleInTree());
    EXPECT_FALSE(find([&](engine::Node* n) {
                     return n->getTag() == 15 && n->dumpPicture() == "Dot_Hint.png";
                 })->isVisible());  // the last dot, on dot 1, is never shown
    EXPECT_EQ(cut->nextOutlineDot(), 0);
    // Reaching dot 1 starts the tracing phase, and from then on the pen is picked up from the
    // cloth, not from the desk.
    move(working(3, point(0)));
    EXPECT_EQ(cut->cuttingPhase(), Cloth_Cutting::PHASE_PEN_TRACE);
    up(working(3, point(0)));
    // the first run goes from dot 1 through dot 6 at 0.5 s a move
    wait(0.5);
    EXPECT_NEAR(hand->getPositionX(), point(1).x, 0.01);
    // This makes 2.0 s in all, or four moves of 0.5 s, which puts the hand on index 4.
    wait(1.5);
    EXPECT_NEAR(hand->getPositionX(), point(4).x, 0.01);

    down(onScreen(liftedTool(3)));
    // A tool taken from the cloth is active under its tracing number, tool * 100 + 1, so 301 for
    // the pen, while the same pen from the desk is plain 3.
    ASSERT_EQ(cut->activeTool(), Cloth_Cutting::PHASE_PEN_TRACE);
    move(working(3, point(3)));  // dot 4 before dot 2: nothing
    EXPECT_EQ(cut->nextOutlineDot(), 1);
    for (int i = 1; i <= 4; ++i) {
        move(working(3, point(i)));
        EXPECT_EQ(cut->nextOutlineDot(), i + 1);  // one per move, even when the next is close by
    }
    move(working(3, point(5)));  // dot 6 ends step 1: the pen is put down beside it
    EXPECT_EQ(cut->activeTool(), 0);
    EXPECT_TRUE(line(0)->isVisible());
    EXPECT_EQ(liftedTool(3)->getPosition(), point(5) + Vec2(70, -90));
    // The finger is still down but holds no pen, so passing over dot 7 must leave the next dot at
    // index 6.
    move(working(3, point(6)));
    EXPECT_EQ(cut->nextOutlineDot(), 6);
    up(working(3, point(6)));
    // the next run goes over outline points 5 to 7 at 1 s a move
    EXPECT_EQ(hand->getPosition(), point(5));
    wait(1.0);
    EXPECT_NEAR(hand->getPositionX(), point(6).x, 0.01);
}

TEST_F(CuttingTest, AfterThePenTheWholeOutlineIsDrawnAndPinsFollowOnePerPickUp) {
    open(1);
    sprayAndIron();
    penTask();
    const auto& d = tables();
    ASSERT_EQ(cut->cuttingPhase(), Cloth_Cutting::PHASE_PIN);
    for (int j = 0; j < d.K; ++j) EXPECT_TRUE(line(j)->isVisible()) << j;
    for (auto* dot : all("Dot_Hint.png"))
        if (dot->getLocalZOrder() == 3) {
            EXPECT_FALSE(dot->isVisible());
        }
    EXPECT_GT(deskTool(4)->getNumberOfRunningActions(), 0);

    auto spots = all("CC_Pin_Cut_1.png");
    ASSERT_EQ(spots.size(), 7u);
    // one pick-up, a drag over pins 1 and 2: only pin 1 is placed
    down(onScreen(deskTool(4)));
    move(working(4, vec(d.pinPoints[0])));
    move(working(4, vec(d.pinPoints[1])));
    up(working(4, vec(d.pinPoints[1])));
    EXPECT_TRUE(spots[0]->isVisible());
    EXPECT_FALSE(spots[1]->isVisible());
    // a pinned spot takes no second pin, and the pick-up stays in the hand
    down(onScreen(deskTool(4)));
    move(working(4, vec(d.pinPoints[0])));
    EXPECT_EQ(cut->activeTool(), 4);
    up(working(4, vec(d.pinPoints[0])));
    // pinTask() also visits the first spot, which is pinned already. That pick-up places nothing
    // and is let go, so the other six complete the task.
    pinTask();
    EXPECT_EQ(cut->cuttingPhase(), Cloth_Cutting::PHASE_SCISSORS);
    for (auto* marker : all("Stone_Hint.png")) EXPECT_EQ(marker->getPosition(), engine::kParked);
    EXPECT_GT(deskTool(5)->getNumberOfRunningActions(), 0);
    EXPECT_EQ(deskTool(4)->getNumberOfRunningActions(), 0);
}

// The one-shot cues since the last call (tool loops and voice cues left out).
std::vector<std::string> cues(engine::RecordingAudio& audio) {
    std::vector<std::string> out;
    for (const auto& c : audio.take())
        if (c.op == "playEffect" && !c.loop && c.file.rfind("Vocal_S_", 0) != 0) out.push_back(c.file);
    return out;
}

TEST_F(CuttingTest, PickUpsReleasesFirstDotsAndPinsPlayTheirCues) {
    open(2);
    sprayAndIron();
    const auto& d = tables();
    using Cues = std::vector<std::string>;
    const Cues pickUp{"Sparkle_S_4.mp3"}, release{"Sparkle_S_7.mp3"}, none{};
    cues(audio);

    down(onScreen(deskTool(3)));
    EXPECT_EQ(cues(audio), pickUp) << "pen from the desk";
    // Letting go before dot 1 has been reached sends the pen back to the desk. Once the dot is
    // reached, the same gesture leaves it on the cloth.
    up(working(3, {600, 100}));
    EXPECT_EQ(cues(audio), release) << "pen back to the desk";
    // firstDot() ends with a release, yet the list holds no release cue: reaching the dot has its
    // own sound, and letting go after it is silent.
    firstDot(3, vec(d.outline[0]));
    EXPECT_EQ(cues(audio), (Cues{"Sparkle_S_4.mp3", "Sparkle_S_6.mp3"})) << "the first outline dot";
    down(onScreen(liftedTool(3)));
    EXPECT_EQ(cues(audio), pickUp) << "pen from the cloth";
    up(working(3, {600, 100}));
    EXPECT_EQ(cues(audio), release) << "pen laid on the cloth";
    // penTask() starts with the first dot once more, which changes nothing by now, and then traces
    // from index 1, the dot still due.
    penTask();
    cues(audio);

    down(onScreen(deskTool(4)));
    EXPECT_EQ(cues(audio), pickUp) << "a pin";
    move(working(4, vec(d.pinPoints[0])));
    up(working(4, vec(d.pinPoints[0])));
    EXPECT_EQ(cues(audio), Cues{"Tap_6.mp3"}) << "a pin placed; its touch has no release cue";
    down(onScreen(deskTool(4)));
    up(working(4, {600, 100}));
    EXPECT_EQ(cues(audio), (Cues{"Sparkle_S_4.mp3", "Sparkle_S_7.mp3"})) << "a pin taken back";
    pinTask();
    cues(audio);

    firstDot(5, vec(d.cut[0]));
    EXPECT_EQ(cues(audio), (Cues{"Sparkle_S_4.mp3", "Sparkle_S_6.mp3"})) << "the first cut dot";
    down(onScreen(liftedTool(5)));
    up(working(5, {600, 100}));
    EXPECT_EQ(cues(audio), (Cues{"Sparkle_S_4.mp3", "Sparkle_S_7.mp3"})) << "scissors from the cloth";
}

// --- cutting and the end, for a dress of each K

struct DressCase {
    int dress;
    int K;
};

class CuttingByK : public CuttingTest, public ::testing::WithParamInterface<DressCase> {};

TEST_P(CuttingByK, WastePiecesSlideOffAndOnlyThePatternRemains) {
    const DressCase dc = GetParam();
    open(dc.dress);
    ASSERT_EQ(tables().K, dc.K);
    sprayAndIron();
    penTask();
    pinTask();
    const auto& d = tables();
    const Vec2 mid = piece(0)->getPosition();

    firstDot(5, vec(d.cut[0]));
    ASSERT_EQ(cut->cuttingPhase(), Cloth_Cutting::PHASE_CUT);
    EXPECT_TRUE(line(d.K)->isVisible());
    EXPECT_TRUE(line(d.K + 1)->isVisible());
    for (int k = 1; k <= d.K; ++k) {
        SCOPED_TRACE("cut segment " + std::to_string(k));
        // A segment starts one past the edge dot that closed the one before. For dress 1, segment
        // 1 is path indices 1 to 7 and segment 2 is 8 to 11.
        trace(5, d.cut, d.c[k - 1] + 1, d.c[k]);
        ASSERT_EQ(cut->nextCutDot(), d.c[k] + 1);
        EXPECT_EQ(liftedTool(5)->dumpPicture(), "CC_Tool_Up_5.png");  // the snipping stopped
        EXPECT_TRUE(audio.loopingEffects().empty());
        // the paused second: a touch on the scissors does nothing
        down(onScreen(liftedTool(5)));
        EXPECT_EQ(cut->activeTool(), 0);
        up(onScreen(liftedTool(5)));
        wait(1.05);
        const Vec2 off = vec(game::cutting::wasteOffset(d.K, k));
        EXPECT_NEAR(piece(k)->getPositionX(), mid.x + off.x, 0.01);
        EXPECT_NEAR(piece(k)->getPositionY(), mid.y + off.y, 0.01);
        if (k < d.K) {
            EXPECT_EQ(liftedTool(5)->getPosition(), vec(d.cut[d.c[k]]) + Vec2(0, -120));
            if (k + 1 < d.K) {
                EXPECT_TRUE(line(d.K + k + 1)->isVisible());
            }
            EXPECT_FALSE(line(d.K + k - 1)->isVisible());
        }
    }
    wait(1.0);
    EXPECT_EQ(cut->cuttingPhase(), Cloth_Cutting::PHASE_DONE);
    EXPECT_TRUE(piece(0)->isVisible());
    EXPECT_EQ(piece(0)->getOpacity(), 255);
    for (int k = 1; k <= d.K; ++k) EXPECT_FALSE(piece(k)->isVisible()) << k;
    for (int j = 0; j < d.lines; ++j) EXPECT_FALSE(line(j)->isVisible()) << j;
    for (auto* pin : all("CC_Pin_Cut_1.png")) EXPECT_FALSE(pin->isVisible());
    for (auto* dot : all("Dot_Hint.png"))
        if (dot->getLocalZOrder() == 3) {
            EXPECT_FALSE(dot->isVisible());
        }
    EXPECT_NE(picture("DC_Outline_" + std::to_string(dc.dress) + ".png"), nullptr);
    EXPECT_TRUE(deskTool(5)->isVisible());
    EXPECT_EQ(deskTool(5)->getPosition(), Vec2(654, 5));
    EXPECT_EQ(liftedTool(5)->getPosition(), engine::kParked);
    auto* next = static_cast<engine::Button*>(picture("BTN_Next.png"));
    EXPECT_TRUE(next->isTouchEnabled());
    EXPECT_NEAR(next->getPositionX(), 768 - 60, 0.01);
    EXPECT_TRUE(audio.loopingEffects().empty());
    // phase 6: touches anywhere but the buttons do nothing
    down(onScreen(deskTool(5)));
    EXPECT_EQ(cut->activeTool(), 0);
}

INSTANTIATE_TEST_SUITE_P(EachK, CuttingByK,
                         ::testing::Values(DressCase{5, 4}, DressCase{19, 4}, DressCase{1, 5},
                                           DressCase{17, 5}, DressCase{6, 6}, DressCase{11, 6}),
                         [](const auto& info) { return "Dress" + std::to_string(info.param.dress); });

TEST_F(CuttingTest, LiftingTheScissorsMidSegmentLeavesThemBelowTheLastDotReached) {
    open(14);
    sprayAndIron();
    penTask();
    pinTask();
    const auto& d = tables();
    // The first segment ends at path index c[1] = s[1] + 2, which is at least 3 for each dress, so
    // stopping at index 2 below is sure to be in mid-segment.
    firstDot(5, vec(d.cut[0]));
    down(onScreen(liftedTool(5)));
    EXPECT_NE(liftedTool(5)->dumpPicture(), "");
    EXPECT_GT(liftedTool(5)->getNumberOfRunningActions(), 0);  // snipping
    move(working(5, vec(d.cut[1])));
    move(working(5, vec(d.cut[2])));
    up(working(5, vec(d.cut[2])));
    EXPECT_EQ(liftedTool(5)->getNumberOfRunningActions(), 0);
    EXPECT_EQ(liftedTool(5)->dumpPicture(), "CC_Tool_Up_5.png");
    EXPECT_EQ(liftedTool(5)->getPosition(), vec(d.cut[2]) + Vec2(0, -120));
    EXPECT_TRUE(audio.loopingEffects().empty());
}

// --- leaving

class BackMidStroke : public CuttingTest, public ::testing::WithParamInterface<int> {};

TEST_P(BackMidStroke, LeavesNoToolSoundPlaying) {
    if (!game::makeScene("Cloth_Selection")) GTEST_SKIP() << "the cloth choice is not built yet";
    const int tool = GetParam();
    open(4);
    if (tool >= 2) rub(1, 200);
    // Each tool needs the tasks before it done. The pen is also brought to its tracing phase: it
    // reaches dot 1, is picked up again from the cloth and moves, here to the cloth's corner.
    if (tool == 3) {
        rub(2, 200);
        wait(2.05);
        firstDot(3, vec(tables().outline[0]));
        down(onScreen(liftedTool(3)));
        move(working(3, {0, 0}));
    } else {
        down(onScreen(deskTool(tool)));
        move(working(tool, clothMiddle()));
    }
    // One loop must really be playing here, otherwise the silence checked at the end would prove
    // nothing.
    ASSERT_EQ(audio.loopingEffects().size(), 1u);
    tap(onScreen(picture("BTN_Back.png")), 2);  // a second finger on Back while the first still rubs
    wait(0.6);
    EXPECT_EQ(engine::Director::instance().getRunningScene()->sceneClass(), "Cloth_Selection");
    EXPECT_TRUE(audio.loopingEffects().empty());
    EXPECT_EQ(game::VocalSoundFlag, 0);
}

INSTANTIATE_TEST_SUITE_P(SprayIronPen, BackMidStroke, ::testing::Values(1, 2, 3));

}  // namespace
