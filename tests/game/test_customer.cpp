// The customer figure and the arrival: who comes in, how she is drawn, the timeline of the visit's
// opening, the doors and the dialogue.
#include <algorithm>
#include <array>
#include <map>
#include <set>

#include "engine/scene/Button.h"
#include "game/scenes/customer/Char_Come.h"
#include "game/scenes/customer/CustomerFigure.h"
#include "test_customer_fixture.h"

using engine::Node;
using engine::Vec2;

namespace {

// Faces 1, 3 and 5 are kind B, and 2, 4 and 6 the other kind. The kind decides the shoe pictures,
// the voice of the request and which clothes may be drawn.
bool kindB(int face) {
    return face % 2 == 1;
}

}  // namespace

// The helpers search the running scene afresh at each call and keep no pointers, so they stay
// usable after a test starts another scene. Those that return a search result directly give null
// when nothing matches, which the tests use to check that a bubble is gone.
class CharComeTest : public CustomerSceneTest {
  protected:
    game::Char_Come* layer() const { return static_cast<game::Char_Come*>(running()->getChildren().front()); }
    // Both panels use the same picture; the left one is told apart by its horizontal flip.
    engine::Sprite* door(bool left) const {
        return static_cast<engine::Sprite*>(find(
            running(), [&](Node* n) { return n->dumpPicture() == "Door_1.png" && n->isFlippedX() == left; }));
    }
    Node* doorLayer() const { return door(false)->getParent(); }
    Node* holder() const {
        // The body picture is looked up by the current STORE_BODY, so changing that global after
        // the figure is built would make this search fail and the call through its result invalid.
        return findPicture(running(), pic("DU_Body_%d.png", game::STORE_BODY))->getParent();
    }
    // A point in the middle of a door panel, in canvas coordinates.
    Vec2 onDoor(bool left) const {
        engine::Rect r = door(left)->getWorldBoundingBox();
        return {r.minX() + r.size.width / 2, r.minY() + r.size.height / 2};
    }
    Node* requestBubble() const { return findText(running(), "Excuse me, I need an impressive dress."); }
    Node* replyBubble() const {
        return findText(running(), "Sure, Let me take your measurements to make the dress for you.");
    }
};

// --- who comes in

TEST_F(CharComeTest, EveryBuildDrawsACustomerWithinHerKindsRanges) {
    // Clothes that kind B must never be given; the other kind is not checked against any list.
    const std::set<int> topsG{12, 13, 17}, bottomsG{15, 16, 18};
    std::set<int> faces;
    std::map<std::pair<int, int>, int> tints;
    int sameTint = 0;
    const int builds = 1500;
    for (int s = 1; s <= builds; ++s) {
        // Each build has its own seed, so a failing one can be repeated by itself.
        engine::random().seed_(static_cast<std::uint64_t>(s));
        // Any value but 1 would do: it proves that create() sets STORE_WEAR and that the 1 isn't
        // left from the build before.
        game::STORE_WEAR = 7;
        game::Char_Come* c = game::Char_Come::create();
        ASSERT_NE(c, nullptr);
        const int f = game::STORE_FACE;
        faces.insert(f);
        ASSERT_GE(f, 1);
        ASSERT_LE(f, 6);
        // Integer division pairs the faces: 1 and 2 share body 1, 3 and 4 body 2, 5 and 6 body 3.
        EXPECT_EQ(game::STORE_BODY, (f + 1) / 2) << "face " << f;
        EXPECT_GE(game::STORE_SHOES, 1);
        EXPECT_LE(game::STORE_SHOES, 3);
        if (kindB(f)) {
            EXPECT_FALSE(topsG.count(game::STORE_TOP)) << "kind B got top " << game::STORE_TOP;
            EXPECT_FALSE(bottomsG.count(game::STORE_BTM)) << "kind B got bottom " << game::STORE_BTM;
        }
        EXPECT_EQ(game::STORE_WEAR, 1);
        tints[{game::RGB_TOP, game::RGB_BTM}]++;
        sameTint += game::RGB_TOP == game::RGB_BTM;
        // No frames run in this loop, so the pool is drained by hand; otherwise the layers of all
        // 1500 builds would pile up.
        engine::AutoreleasePool::instance().drain();
    }
    EXPECT_EQ(faces.size(), 6u);
    // Independent draws: nearly every one of the 144 pairs comes up, equal ones about 1 in 12.
    EXPECT_GT(tints.size(), 135u);
    // About 125 equal pairs are expected in 1500 builds, and the tolerance lets through roughly 80
    // to 170. Tints that always matched, or never did, would fail.
    EXPECT_NEAR(sameTint / double(builds), 1.0 / 12, 0.03);
}

// --- the figure

TEST_F(CustomerSceneTest, BlinkLengthFollowsTheDrawnBound) {
    // A frame is added, then a bound 10..20 is drawn: N = k with probability (k - 9)/11 of the rest.
    std::array<int, 21> seen{};
    // Indexed by the length itself, up to 20, hence 21 slots; the first ten stay zero.
    const int draws = 22000;
    engine::RandomSource rnd(7);
    for (int i = 0; i < draws; ++i) {
        const int n = game::blinkFrameCount(rnd);
        ASSERT_GE(n, 10);
        ASSERT_LE(n, 20);
        seen[static_cast<std::size_t>(n)]++;
    }
    // The chance that the count has not stopped yet. Length 10 takes 1/11, about 0.091, and leaves
    // 0.909; length 11 takes 2/11 of that, about 0.165. At 20 the factor is 11/11, so everything
    // left ends there and the probabilities add up to 1.
    double rest = 1;
    for (int k = 10; k <= 20; ++k) {
        const double p = rest * (k - 9) / 11.0;
        rest -= p;
        EXPECT_NEAR(seen[static_cast<std::size_t>(k)] / double(draws), p, 0.012) << "N = " << k;
    }
    EXPECT_NEAR(seen[10] / double(draws), 1.0 / 11, 0.01);
}

TEST_F(CustomerSceneTest, EyesCloseAfterTheirOpenFramesForOneFrame) {
    for (std::uint64_t seed : {3u, 11u, 29u}) {
        // Rehearses the draws CREATE_CHAR will make: same seed, one draw thrown away, then the
        // blink length. A new random draw placed ahead of the blink in the figure's code would
        // need a matching one here.
        engine::random().seed_(seed);
        engine::random().fraction();  // the sway's period is drawn first
        const int n = game::blinkFrameCount(engine::random());
        SetUp();
        // Seeded again after SetUp, so that the figure starts from the very state the rehearsal
        // started from.
        engine::random().seed_(seed);
        engine::Scene* scene = start(engine::Scene::create());
        Node* holder = Node::create();
        holder->setContentSize({200, 800});
        scene->addChild(holder);
        game::CREATE_CHAR(holder);
        Node* eyes = holder->getChildByTag(game::kCharFace)->getChildByTag(game::kCharEyes);
        const std::string closed = pic("DU_Eyes_B%d.png", game::STORE_FACE);
        // Stays at -1 if the event never comes, which then fails the checks below.
        int firstClosed = -1, reopened = -1;
        // The longest blink cycle closes at frame 240 and reopens at 252, well inside this limit
        // of 539 frames.
        for (int f = 1; f < 60 * 9 && reopened < 0; ++f) {
            frames(1);
            const bool isClosed = eyes->dumpPicture() == closed;
            if (isClosed && firstClosed < 0) firstClosed = f;
            if (!isClosed && firstClosed >= 0) reopened = f;
        }
        // Every picture of the animation lasts 12 frames, or 0.2 s, so a length of 10 closes the
        // eyes at frame 120. The one frame of slack allows for where in the step the change is
        // seen.
        EXPECT_NEAR(firstClosed, n * 12, 1) << "seed " << seed;
        EXPECT_NEAR(reopened - firstClosed, 12, 1) << "seed " << seed;
    }
}

TEST_F(CustomerSceneTest, FiguresOfEachFaceHaveTheirHairShoesAndSway) {
    for (int face = 1; face <= 6; ++face) {
        SCOPED_TRACE("face " + std::to_string(face));
        // Starts each face from fresh state; the globals must be set after this call and before
        // CREATE_CHAR, which reads them.
        SetUp();
        game::STORE_FACE = face;
        game::STORE_BODY = (face + 1) / 2;
        game::STORE_SHOES = 2;
        engine::Scene* scene = start(engine::Scene::create());
        Node* holder = Node::create();
        holder->setContentSize({200, 800});
        scene->addChild(holder);
        game::CREATE_CHAR(holder);

        Node* hair = holder->getChildByTag(game::kCharHair);
        EXPECT_EQ(hair != nullptr, face == 6);
        if (hair) {
            // Only face 6 has a separate hair node, and it must lie behind the body.
            EXPECT_LT(hair->getLocalZOrder(), holder->getChildByTag(game::kCharBody)->getLocalZOrder());
        }
        Node* shoes = holder->getChildByTag(game::kCharBody)->getChildByTag(game::kCharShoes);
        ASSERT_NE(shoes, nullptr);
        EXPECT_EQ(shoes->dumpPicture(), kindB(face) ? "DU_Shoes_B2.png" : "DU_Shoes_G2.png");

        Node* head = holder->getChildByTag(game::kCharFace);
        float most = 0;
        for (int f = 0; f < 60 * 5; ++f) {
            frames(1);
            // The sway goes to both sides, so the largest absolute angle is kept. Five seconds are
            // enough to reach the peak: 1 degree for face 6, 2 for the others.
            most = std::max(most, std::abs(head->getRotation()));
        }
        EXPECT_NEAR(most, face == 6 ? 1.0f : 2.0f, 0.01f);
    }
}

TEST_F(CustomerSceneTest, MeasuringFigureHasNoShoes) {
    engine::Scene* scene = start(engine::Scene::create());
    Node* holder = Node::create();
    holder->setContentSize({200, 800});
    scene->addChild(holder);
    // Only the shoes option is named, so the other options keep their defaults.
    game::CREATE_CHAR(holder, {.shoes = false});
    EXPECT_EQ(holder->getChildByTag(game::kCharBody)->getChildByTag(game::kCharShoes), nullptr);
    EXPECT_NE(holder->getChildByTag(game::kCharFace), nullptr);
}

TEST_F(CustomerSceneTest, LayersDrawHairBodyShoesBottomTopFaceMouthEyes) {
    // Face 6 is the only one with hair, so it shows the full stack. Top 12 and bottom 15 are among
    // the clothes kept from kind B, which suits this even face. STORE_SHOES is left alone, and the
    // expected G1 picture relies on its starting value of 1.
    game::STORE_FACE = 6;
    game::STORE_BODY = 3;
    game::STORE_TOP = 12;
    game::STORE_BTM = 15;
    game::RGB_TOP = 4;
    game::RGB_BTM = 4;
    engine::Scene* scene = start(engine::Scene::create());
    Node* holder = Node::create();
    holder->setContentSize({200, 800});
    scene->addChild(holder);
    game::CREATE_CHAR(holder);
    std::vector<Node*> order;
    holder->collectDrawOrder(order);
    std::vector<std::string> pictures;
    for (Node* n : order)
        if (!n->dumpPicture().empty()) pictures.push_back(n->dumpPicture());
    // Back to front: the bottom comes before the top, so the top overlaps it at the waist.
    const std::vector<std::string> expected{"DU_Hair_6.png",   "DU_Body_3.png",  "DU_Shoes_G1.png",
                                            "DU_Wear_15.png",  "DU_Wear_12.png", "DU_Face_6.png",
                                            "DU_Mouth_A6.png", "DU_Eyes_A6.png"};
    EXPECT_EQ(pictures, expected);
    // Equal tint indices give equal colours.
    EXPECT_EQ(findPicture(holder, "DU_Wear_15.png")->getColor(),
              findPicture(holder, "DU_Wear_12.png")->getColor());
}

// --- the arrival's timeline

TEST_F(CharComeTest, StepsRunAtTheirTimes) {
    start(game::Char_Come::scene());
    // The resting places are read before any frame runs, as all later door positions are measured
    // from them.
    const float rightX = door(false)->getPositionX(), leftX = door(true)->getPositionX();
    until(0.9);
    EXPECT_EQ(door(false)->getPositionX(), rightX);
    until(3.0);  // doors open
    EXPECT_NEAR(door(false)->getPositionX(), rightX + 250, 0.01);
    EXPECT_NEAR(door(true)->getPositionX(), leftX - 250, 0.01);
    EXPECT_EQ(doorLayer()->getLocalZOrder(), 2);
    EXPECT_NEAR(holder()->getPositionY(), 450, 0.01);
    until(5.0);  // she has walked in, full size
    EXPECT_NEAR(holder()->getPositionX(), 384, 0.01);
    EXPECT_NEAR(holder()->getPositionY(), 100, 0.01);
    EXPECT_NEAR(holder()->getScale(), 1.0, 1e-4);
    EXPECT_EQ(doorLayer()->getLocalZOrder(), 0);  // the doors go behind her
    EXPECT_EQ(doorLayer()->getTag(), game::Char_Come::kDoorMoving);
    EXPECT_EQ(requestBubble(), nullptr);
    until(7.0);  // closed; she asks
    EXPECT_NEAR(door(false)->getPositionX(), rightX, 0.01);
    EXPECT_EQ(doorLayer()->getTag(), game::Char_Come::kDoorClosed);
    ASSERT_NE(requestBubble(), nullptr);
    // The text's grandparent is her holder, so the request bubble belongs to the figure and moves
    // with her.
    EXPECT_EQ(requestBubble()->getParent()->getParent(), holder());
    // Checks at 11.45 and 11.55 s, frames 687 and 693, enclose the change at 11.5 s to within a
    // few frames. The same pattern is used around 16.5 s below.
    until(11.45);
    EXPECT_NE(requestBubble(), nullptr);
    EXPECT_EQ(replyBubble(), nullptr);
    until(11.55);  // the request is gone, the tailor answers
    EXPECT_EQ(requestBubble(), nullptr);
    EXPECT_NE(replyBubble(), nullptr);
    until(16.45);
    EXPECT_NE(replyBubble(), nullptr);
    EXPECT_EQ(runningClass(), "Char_Come");
    // Asked this late so that the whole timeline before the hand-over is checked even where the
    // next scene can't be made.
    if (!game::makeScene("Dress_Select")) GTEST_SKIP() << "the dress choice is not built yet";
    until(16.55);
    EXPECT_EQ(runningClass(), "Dress_Select");
}

TEST_F(CharComeTest, BubblesLieOnTheCanvasOnEveryProfileAndHersPointsAtHerHead) {
    for (float scaleY : {1.0f, 0.75f, 0.65f})
        for (int seed : {1, 2, 3, 4, 5, 6, 7, 8}) {
            SCOPED_TRACE("SCALE_Y " + std::to_string(scaleY) + ", seed " + std::to_string(seed));
            SetUp();
            // Set after SetUp, which could otherwise overwrite it, and before the scene is built.
            game::SCALE_Y = scaleY;
            engine::random().seed_(static_cast<std::uint64_t>(seed));
            start(game::Char_Come::scene());
            until(7.0);
            expectBubbleFits(running(), "Excuse me, I need an impressive dress.", true);
            until(11.55);
            expectBubbleFits(running(), "Sure, Let me take your measurements to make the dress for you.",
                             false);
        }
}

TEST_F(CharComeTest, ChatVoicesFollowTheKindAndSoundOffKeepsBubblesAndTiming) {
    struct Case {
        int music;
        std::uint64_t seed;
    };
    // The face is drawn, not chosen, so several seeds are tried and the expected voice is worked
    // out from whichever face came up. The last case repeats seed 1 with sound off.
    for (Case c : {Case{1, 1}, Case{1, 2}, Case{1, 3}, Case{1, 4}, Case{0, 1}}) {
        SetUp();
        game::MUSIC = c.music;
        engine::random().seed_(c.seed);
        start(game::Char_Come::scene());
        const int face = game::STORE_FACE;
        SCOPED_TRACE("music " + std::to_string(c.music) + " face " + std::to_string(face));
        until(6.9);
        // Throws away what was played on the way in, so the next call returns only the sounds from
        // 6.9 to 7.05 s.
        effects();
        until(7.05);
        EXPECT_NE(requestBubble(), nullptr);
        std::vector<std::string> request = effects();
        until(11.55);
        EXPECT_NE(replyBubble(), nullptr);
        std::vector<std::string> reply = effects();
        if (c.music) {
            EXPECT_EQ(request, std::vector<std::string>{kindB(face) ? "Chat_S10.mp3" : "Chat_S1.mp3"});
            // The reply is spoken by the tailor, so it has the same voice whatever the customer's
            // kind.
            EXPECT_EQ(reply, std::vector<std::string>{"Chat_S2.mp3"});
        } else {
            EXPECT_TRUE(request.empty());
            EXPECT_TRUE(reply.empty());
        }
    }
}

// --- the doors

TEST_F(CharComeTest, DoorTapsWorkOnlyAtRestAfterTheDialogueStarts) {
    start(game::Char_Come::scene());
    const float rightX = door(false)->getPositionX(), leftX = door(true)->getPositionX();
    until(0.5);
    tap(onDoor(false));  // before 7 s: nothing
    until(6.9);
    tap(onDoor(true));
    until(7.05);
    EXPECT_EQ(doorLayer()->getTag(), game::Char_Come::kDoorClosed);
    EXPECT_NEAR(door(false)->getPositionX(), rightX, 0.01);

    struct Step {
        bool leftPanel;
        int stateAfterTap, stateAfter2s;
        float rightOffset;  // of the right panel at rest afterwards
    };
    // Either panel works both: the taps alternate open, closed, open, and the second and third use
    // the left panel to show that the side doesn't matter.
    const Step steps[] = {
        {false, game::Char_Come::kDoorMoving, game::Char_Come::kDoorOpen, 250},
        {true, game::Char_Come::kDoorMoving, game::Char_Come::kDoorClosed, 0},
        {true, game::Char_Come::kDoorMoving, game::Char_Come::kDoorOpen, 250},
    };
    for (const Step& s : steps) {
        // The panel's position is looked up at each tap, so the tap hits it even after it has slid
        // 250 aside.
        tap(onDoor(s.leftPanel));
        frames(1);
        EXPECT_EQ(doorLayer()->getTag(), s.stateAfterTap);
        wait(1.0);
        tap(onDoor(!s.leftPanel));  // while moving: ignored
        // With the frames run by the two taps this makes 126 since the first one, or 2.1 s, just
        // past the end of a 2 s slide. Had the second tap been obeyed, the doors would still be
        // moving or be at the wrong end.
        wait(1.05);
        EXPECT_EQ(doorLayer()->getTag(), s.stateAfter2s);
        EXPECT_NEAR(door(false)->getPositionX(), rightX + s.rightOffset, 0.01);
        EXPECT_NEAR(door(true)->getPositionX(), leftX - s.rightOffset, 0.01);
    }
    // A tap off the doors does nothing.
    tap({384, 40});
    frames(2);
    EXPECT_EQ(doorLayer()->getTag(), game::Char_Come::kDoorOpen);
}

TEST_F(CharComeTest, HomeDuringTheDialogueLeavesForTheTitle) {
    if (!game::makeScene("HelloWorld")) GTEST_SKIP() << "the title screen is not built yet";
    start(game::Char_Come::scene());
    until(8.0);
    auto* home = static_cast<engine::Button*>(findPicture(running(), "BTN_Home.png"));
    ASSERT_NE(home, nullptr);
    // Aims 30 units in from the corner of the button's box, not at its middle.
    tap(home->getWorldBoundingBox().origin + Vec2{30, 30});
    wait(0.6);
    EXPECT_EQ(runningClass(), "HelloWorld");
}

TEST_F(CharComeTest, HomeJustBeforeTheDialogueEndsIsNotOvertakenByTheDressChoice) {
    start(game::Char_Come::scene());
    until(16.2);  // the hand-over to the dress choice is due at 16.5 s, during Home's fade
    auto* home = static_cast<engine::Button*>(findPicture(running(), "BTN_Home.png"));
    ASSERT_NE(home, nullptr);
    tap(home->getWorldBoundingBox().origin + Vec2{30, 30});
    // The tap comes at about frame 973 and the hand-over is due at 990. Waiting 90 frames goes
    // well beyond that, so a dress choice that still replaced the title would be seen here.
    wait(1.5);
    EXPECT_EQ(runningClass(), "HelloWorld");
}
