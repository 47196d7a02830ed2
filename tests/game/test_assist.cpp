// The assist mode: the kit's tap-to-carry machine on its own, then the scenes as a young player meets them —
// every dead end shows a cue within 5 s, the gentler gestures finish each task, and with the mode off the
// scenes give none of it.
#include <string>
#include <vector>

#include "engine/scene/ScrollView.h"
#include "game/kit/Assist.h"
#include "game/scenes/collecting/Play_Level.h"
#include "game/scenes/dressup/DressUp.h"
#include "game/scenes/order/Cloth_Selection.h"
#include "game/scenes/order/Dress_Select.h"
#include "game/scenes/order/Dress_Size.h"
#include "game/scenes/sewing/Machine_Screen.h"
#include "game/scenes/sewing/Machine_Set.h"
#include "tests/game/test_customer_fixture.h"

namespace {

using engine::Vec2;

// --- the tap-to-carry machine, with a scene that records what it is told

struct Recorder {
    // Coordinates are cut to whole units, so the resting points the tests use, such as 700 100,
    // can be compared as exact text, while a point in mid-glide is only checked loosely.
    std::vector<std::string> events;  // "began x y", "moved x y", "ended x y"
    bool holding = false;
    bool goal = false;
    bool tool = false;
    // The callbacks handed over here capture this Recorder's address, so a Recorder must stay
    // where it was made; a copy's machine would still write to the first one.
    game::AssistTouches machine{scene()};

    game::AssistTouches::Scene scene() {
        game::AssistTouches::Scene s;
        // Makes one logger per kind of event. The inner lambda copies the pointer to the word,
        // which is safe to keep because it is a string literal. The began and ended loggers also
        // keep the holding flag, which the machine reads back through s.holding.
        auto rec = [this](const char* what) {
            return [this, what](engine::Touch* t) {
                events.push_back(std::string(what) + " " + std::to_string(static_cast<int>(t->location.x)) + " " +
                                 std::to_string(static_cast<int>(t->location.y)));
                if (std::string(what) == "began") holding = true;
                if (std::string(what) == "ended") holding = false;
            };
        };
        s.began = rec("began");
        s.moved = rec("moved");
        s.ended = rec("ended");
        s.holding = [this] { return holding; };
        // The goal point is written either way; the returned flag decides whether it counts. With
        // goal left false, a tap has nowhere to go by itself and becomes a carry.
        s.tapGoal = [this](Vec2, Vec2& g) {
            g = {500, 100};
            return goal;
        };
        // The tool lies at 100 100 and is offered only to a touch right of x 200, so a finger at
        // 600 300 is away from it and one at 100 100 is not.
        s.toolAt = [this](Vec2 at, Vec2& t) {
            t = {100, 100};
            return tool && at.x > 200;
        };
        return s;
    }
    // The start is passed separately from the location so that a test can give a touch that has
    // slid: the distance between the two is what makes it a tap or a drag.
    static engine::Touch touch(int id, Vec2 at, Vec2 start) {
        engine::Touch t;
        t.id = id;
        t.location = t.previous = at;
        t.start = start;
        return t;
    }
    // The finger goes down and up at one point with no step() between, so whatever glide follows
    // is driven by frames() after the finger has gone.
    void tap(int id, Vec2 at) {
        machine.began(touch(id, at, at));
        machine.ended(touch(id, at, at));
    }
    // Steps the machine alone, without any running scene, at 60 frames a second: 30 frames are
    // half a second.
    void frames(int n, bool holdMoves = false) {
        for (int i = 0; i < n; ++i) machine.step(1.0f / 60, holdMoves);
    }
    // Gives an empty string when nothing was recorded, since back() on an empty vector is
    // undefined.
    std::string last() const { return events.empty() ? "" : events.back(); }
};

TEST(AssistTouches, ATapCarriesAndTheNextTapBringsItThereAlongAGlide) {
    Recorder r;
    r.tap(1, {100, 100});
    // The machine keeps the tap's end to itself. The scene has heard only the beginning, so it
    // believes the finger is still down and goes on holding.
    EXPECT_EQ(r.events, std::vector<std::string>{"began 100 100"}) << "the first tap lets go of nothing";
    r.frames(5);
    EXPECT_TRUE(r.machine.busy());
    r.tap(2, {700, 100});
    r.frames(3);
    // A search from position 0 can match only at the very start, so a result of 0 means that the
    // last event begins with "moved".
    EXPECT_EQ(r.last().rfind("moved", 0), 0u) << "it glides, it does not jump";
    EXPECT_NE(r.last(), "moved 700 100");
    r.frames(30);
    // The scene gets its withheld end only when the glide arrives, half a second after the second
    // finger was lifted.
    EXPECT_EQ(r.last(), "ended 700 100");
    EXPECT_FALSE(r.machine.busy());
}

TEST(AssistTouches, ASlideWithinTheSlopIsATapAndALongerOneAnOrdinaryDrag) {
    // The slop itself still counts as a tap and five units more does not, so the limit is
    // inclusive.
    struct Case {
        float slide;
        bool carried;
    } cases[] = {{0, true}, {game::kAssistTapSlop, true}, {game::kAssistTapSlop + 5, false}};
    for (const Case& c : cases) {
        Recorder r;
        const Vec2 a{100, 100}, b{100 + c.slide, 100};
        r.machine.began(Recorder::touch(1, a, a));
        r.machine.moved(Recorder::touch(1, b, a));
        r.machine.ended(Recorder::touch(1, b, a));
        // Holding after the finger has gone is what tells the two apart: a tap's end is withheld,
        // a drag's end is passed on and clears the flag.
        EXPECT_EQ(r.holding, c.carried) << c.slide;
    }
}

TEST(AssistTouches, AGoalTakesItThereAtOneTapAndAToolComesToAFingerAwayFromIt) {
    Recorder r;
    // Now tapGoal answers yes, so the single tap at 100 100 is carried on to 500 100 and ended
    // there without a second tap.
    r.goal = true;
    r.tap(1, {100, 100});
    r.frames(30);
    EXPECT_EQ(r.last(), "ended 500 100");

    Recorder f;
    f.tool = true;
    f.machine.began(Recorder::touch(1, {600, 300}, {600, 300}));
    EXPECT_EQ(f.events.front(), "began 100 100") << "the tool is taken where it lies";
    // The finger is still down, so the tool glides from 100 100 to the finger and then waits
    // there: the last event is a move, and the end comes only with the release.
    f.frames(30);
    EXPECT_EQ(f.last(), "moved 600 300");
    f.machine.ended(Recorder::touch(1, {600, 300}, {600, 300}));
    EXPECT_EQ(f.last(), "ended 600 300");
}

TEST(AssistTouches, APressAfterACarryKeepsHoldingAndMovesOnTheSpotEveryFrame) {
    Recorder r;
    r.tap(1, {100, 100});
    // This finger comes down while the first tap's carry is on and stays down, so the glide to 400
    // 400 must not finish with an end.
    r.machine.began(Recorder::touch(2, {400, 400}, {400, 400}));
    r.frames(30, true);
    // Counted only after the glide has had its half second, so that the ten frames below add
    // exactly one move each, all on the same spot.
    const auto before = r.events.size();
    r.frames(10, true);
    EXPECT_EQ(r.events.size(), before + 10);
    EXPECT_EQ(r.last(), "moved 400 400");
    EXPECT_TRUE(r.holding);
    r.machine.ended(Recorder::touch(2, {400, 400}, {400, 400}));
    EXPECT_EQ(r.last(), "ended 400 400");
    // Forgotten touches (the scene paused its own) tell the scene nothing more.
    r.tap(3, {100, 100});
    // Had the carry survived this, the tap at 300 300 would have been its second tap and given a
    // row of moves and an end. Instead it begins a new carry, which adds the single event expected
    // below.
    r.machine.forget();
    const auto kept = r.events.size();
    r.tap(4, {300, 300});
    r.frames(30);
    EXPECT_EQ(r.events.size(), kept + 1) << "a forgotten carry still moved";
}

// --- the scenes

class AssistSceneTest : public CustomerSceneTest {
  protected:
    void SetUp() override {
        CustomerSceneTest::SetUp();
        // Set before any scene is started, so scenes are built with the mode on. A test that wants
        // it off sets 0 before its own start().
        game::ASSIST_MODE = 1;
    }
    // The hint hand on the canvas, or a Next that pulses.
    bool cueShown() const {
        for (engine::Node* n : all("Hint_Hand.png")) {
            const engine::Rect r = n->getWorldBoundingBox();
            // The hand's box must overlap the 768 by 1024 canvas. One parked outside it, or only
            // touching an edge, is not a cue.
            if (n->isVisible() && r.maxX() > 0 && r.minX() < 768 && r.maxY() > 0 && r.minY() < 1024) return true;
        }
        return false;
    }
    std::vector<engine::Node*> all(const std::string& picture) const {
        std::vector<engine::Node*> nodes, out;
        running()->collectDrawOrder(nodes);
        for (auto* n : nodes)
            if (n->dumpPicture() == picture) out.push_back(n);
        return out;
    }
    template <class T>
    static T* layer(engine::Scene* s) {
        // The cast is unchecked, so T must be the class whose own scene() made s, and that layer
        // must be the scene's first child.
        return static_cast<T*>(s->getChildren().front());
    }
    // The centre is in world coordinates, the same ones that tap() and drag() are given here.
    static Vec2 mid(const engine::Node* n) {
        const engine::Rect r = n->getWorldBoundingBox();
        return {r.midX(), r.midY()};
    }
    // Seconds until a cue shows, at most `limit` (then limit + 1).
    double secondsToCue(double limit = 6) {
        // Looks before it steps, so a cue already showing gives 0. With a limit of 6 it looks at
        // frames 0 to 360, and a cue first seen at frame 90 gives 1.5.
        for (int f = 0; f <= limit * 60; ++f) {
            if (cueShown()) return f / 60.0;
            frames(1);
        }
        // One more than the limit can't be mistaken for a late cue: the default 6 gives 7, which
        // fails a bound of 5.
        return limit + 1;
    }
};

TEST_F(AssistSceneTest, EveryDeadEndShowsACueWithinFiveSeconds) {
    struct Case {
        const char* what;
        std::function<void()> setUp;
    } cases[] = {
        {"the dress choice left alone",
         [&] {
             start(game::Dress_Select::scene());
             wait(2.5);
         }},
        {"the measuring tool let go short",
         [&] {
             start(game::Dress_Size::scene());
             wait(1);
             engine::Node* tool = findPicture(running(), "DS_Tool_1.png");
             drag(mid(tool), mid(tool) + Vec2{0, 120});
         }},
        {"a swatch let go before the cloth",
         [&] {
             start(game::Cloth_Selection::scene());
             wait(3);
             engine::Node* swatch = findPicture(running(), "CS_Color_Desk.png");
             drag(mid(swatch), mid(swatch) + Vec2{60, -60});
         }},
        {"the machine tool let go short",
         [&] {
             start(game::Machine_Set::scene());
             wait(1);
             engine::Node* tool = findPicture(running(), "MS_Desk_Tool_1.png");
             drag(mid(tool), mid(tool) + Vec2{0, 100});
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        game::ASSIST_MODE = 1;
        c.setUp();
        // Whatever the scene shows at first, once the finger is gone the cue must come back.
        wait(0.5);
        // Moves away any hand the opening left behind. Otherwise a stale one would be found at
        // once and the case would pass with 0 seconds.
        for (engine::Node* h : all("Hint_Hand.png")) h->setPosition(engine::kParked);
        EXPECT_LE(secondsToCue(), 5.0);
        // Each case starts from a reset Director, which is then given the fixture's audio again
        // before the next scene is built.
        engine::Director::instance().reset();
        engine::Director::instance().setAudio(&audio);
    }
}

TEST_F(AssistSceneTest, WithTheModeOffADeadEndStaysAsItWas) {
    game::ASSIST_MODE = 0;
    start(game::Dress_Select::scene());
    wait(2.5);
    // Without a cue the search gives 9. A cue at any frame up to the 480th gives 8 or less and
    // fails.
    EXPECT_GT(secondsToCue(8), 8.0) << "the dress choice has no hint without the assist mode";
}

TEST_F(AssistSceneTest, TheReelPanelAndTheDressUpsWayOnAreShown) {
    auto* set = layer<game::Machine_Set>(start(game::Machine_Set::scene()));
    wait(1);
    // The tools go in order, because each one moves the step on by one: step 2 after the first, 3
    // after the second.
    for (int n = 1; n <= 2; ++n) {
        engine::Node* tool = findPicture(running(), pic("MS_Desk_Tool_%d.png", n));
        engine::Node* place = findPicture(running(), pic("MS_Big_Item_%d.png", n));
        ASSERT_NE(tool, nullptr);
        tap(mid(tool));  // tap the tool, then its place
        frames(2);
        (void)place;
        const Vec2 target = n == 1 ? Vec2{384, 200} : Vec2{350, 250};
        tap(target);
        // Leaves time for the glide to finish and for the scene to move on before the step is
        // read.
        wait(2.5);
        EXPECT_EQ(set->step(), n + 1) << "tool " << n << " did not reach its place at two taps";
    }
    for (engine::Node* h : all("Hint_Hand.png")) h->setPosition(engine::kParked);
    EXPECT_LE(secondsToCue(), 5.0) << "the reel panel";
    engine::Director::instance().reset();
    engine::Director::instance().setAudio(&audio);

    start(game::DressUp::scene());
    frames(2);
    engine::Node* next = findPicture(running(), "BTN_Next.png");
    ASSERT_NE(next, nullptr);
    EXPECT_GT(next->getNumberOfRunningActions(), 0) << "Next does not pulse";
}

TEST_F(AssistSceneTest, TheCatchingGameSpeaksForgivesAndFollowsATap) {
    auto* level = layer<game::Play_Level>(start(game::Play_Level::scene()));
    frames(1);
    int spoken = 0;
    for (const auto& c : audio.take())
        if (c.op == "playEffect" && c.file == "Chat_S7.mp3") ++spoken;
    // Exactly one, so an instruction spoken twice fails as well as a silent one.
    EXPECT_EQ(spoken, 1) << "the instruction was not spoken";
    tap({384, 700});  // starts the game
    frames(1);
    tap({600, 300});
    frames(1);
    engine::Node* basket = findPicture(running(), "Basket.png");
    EXPECT_NEAR(basket->getPositionX(), 600, 1) << "the basket did not come to the tap";
    // Nothing in the basket's way for a long while: misses take nothing away from a count of one.
    tap({60, 300});
    wait(3);
    int caught = level->count();
    wait(20);
    // Catches may still raise the count during the 20 seconds, so only a fall is an error.
    EXPECT_GE(level->count(), caught) << "a miss took one away";
}

TEST_F(AssistSceneTest, ATapRunsTheNextStretchOfSewing) {
    start(game::Machine_Screen::scene());
    wait(2);
    // Throws away the sounds of the scene's opening, so that one found later must have followed
    // the tap.
    audio.take();
    tap({384, 400});
    frames(2);
    bool sewing = false;
    for (const auto& c : audio.take()) sewing = sewing || c.file == "Twizzer.mp3";
    EXPECT_TRUE(sewing) << "a tap did not start the machine";
}

TEST_F(AssistSceneTest, TheDressStripHasPageArrowsAndForgivesASlidingTap) {
    game::STORE_FACE = 2;
    start(game::Dress_Select::scene());
    wait(2.5);
    auto* strip = static_cast<engine::ScrollView*>(
        find(running(), [](engine::Node* n) { return std::string(n->typeName()) == "ScrollView"; }));
    ASSERT_NE(strip, nullptr);
    EXPECT_FLOAT_EQ(strip->getDragThreshold(), game::kAssistTapSlop);
    std::vector<engine::Node*> arrows = all("BTN_Page.png");
    ASSERT_EQ(arrows.size(), 2u);
    // Both arrows use the same picture, so they are told apart by position: the one further right
    // leads towards the end.
    engine::Node* towardsEnd = mid(arrows[0]).x > mid(arrows[1]).x ? arrows[0] : arrows[1];
    tap(mid(towardsEnd));
    wait(0.6);
    EXPECT_GT(strip->getScrollPercentHorizontal(), 20.0f) << "the arrow did not turn the page";
    // A tap that slides 30 units on a dress takes it.
    engine::Node* thumb = findPicture(running(), pic("CC_In_%d.png", 6));
    const Vec2 at = mid(thumb);
    // The thumb is located after the page has turned. If its centre is outside the canvas a finger
    // couldn't reach it, and the sliding tap is not tried.
    if (at.x > 0 && at.x < 768) {
        down(at);
        move(at + Vec2{30, 0});
        up(at + Vec2{30, 0});
        EXPECT_EQ(game::STORE_WEAR, 6);
    }
}

}  // namespace
