// The order scenes: the dress choice (strip, first take, frame touch), the measuring (the four drags,
// the tape, early let-go, silence, leaving mid-step) and the cloth choice (colour drop, tape case, tape
// band, marking), and the way Back and Next lead between them.
#include <algorithm>
#include <string>
#include <vector>

#include "engine/scene/Button.h"
#include "engine/scene/ClippingNode.h"
#include "engine/scene/ProgressBar.h"
#include "engine/scene/ScrollView.h"
#include "game/app/Palette.h"
#include "game/scenes/order/Cloth_Selection.h"
#include "game/scenes/order/Dress_Select.h"
#include "game/scenes/order/Dress_Size.h"
#include "test_customer_fixture.h"

using engine::Node;
using engine::Vec2;

namespace {

// Passing position 0 to rfind lets it try a match at the start of s and nowhere further in, so a
// prefix found later in the string does not count.
bool startsWith(const std::string& s, const std::string& prefix) {
    return s.rfind(prefix, 0) == 0;
}

// Matching by prefix lets one helper count a whole family or a single file: "Sparkle_S_" takes in
// Sparkle_S_4.mp3 and Sparkle_S_7.mp3, while a full file name counts that sound alone.
int count(const std::vector<std::string>& v, const std::string& prefix) {
    return static_cast<int>(
        std::count_if(v.begin(), v.end(), [&](const auto& s) { return startsWith(s, prefix); }));
}

// Works from the world bounding box, so the result does not depend on the node's anchor. The tape
// handle, anchored at its bottom edge, can thus be gripped in its middle.
Vec2 centre(const Node* n) {
    const engine::Rect r = n->getWorldBoundingBox();
    return {r.minX() + r.size.width / 2, r.minY() + r.size.height / 2};
}

// The order scenes put some nodes out of the way by moving them far off the canvas instead of
// hiding them. This is a separate state from isVisible(), and the tests check whichever of the two
// the scene uses for that node.
bool parked(const Node* n) {
    return n->getPositionX() > 100000;
}

// Touch points in canvas coordinates. The x of kNextInPlace is where Next rests after its glide,
// the 708 that the tests compare against, so a tap there needs the glide to be over.
const Vec2 kBack{60, 864};
const Vec2 kNextInPlace{708, 864};

}  // namespace

// Finds nodes by the picture they show, so the tests need no access to the scenes' own members.
// Nodes are looked up afresh on each call, which matters because a scene may give a node another
// picture as it goes on.
class OrderTest : public CustomerSceneTest {
  protected:
    // Every node showing `picture`, in drawing order.
    std::vector<Node*> all(const std::string& picture) const {
        // The search must also return hidden nodes: several tests look up a tool or a line by its
        // picture and then expect isVisible() to be false.
        std::vector<Node*> order, out;
        running()->collectDrawOrder(order);
        for (Node* n : order)
            if (n->dumpPicture() == picture) out.push_back(n);
        return out;
    }
    // When several nodes show the picture, the first one drawn is returned. With no match the
    // failure is recorded without stopping the test, and the result is null.
    Node* one(const std::string& picture) const {
        auto v = all(picture);
        EXPECT_FALSE(v.empty()) << picture;
        return v.empty() ? nullptr : v.front();
    }
    // The cloth choice has two buttons with this picture, so height tells them apart: the scene's
    // Next stands at y 864, the step button near y 60.
    engine::Button* nextButton() const {
        for (Node* n : all("BTN_Next.png"))
            if (n->getPositionY() > 500) return static_cast<engine::Button*>(n);
        return nullptr;
    }
    // Down, moves and up within one frame: the drag lands at a known moment.
    void slide(Vec2 from, Vec2 to, int steps = 10) {
        down(from);
        // The cast keeps i / steps from being an integer division, and the last move lands exactly
        // on `to` before the finger lifts. From (384, 150) to (300, 520) in 20 steps, each move
        // adds (-4.2, 18.5).
        for (int i = 1; i <= steps; ++i) move(from + (to - from) * (static_cast<float>(i) / steps));
        up(to);
    }
    // Needs Next to be at rest and touchable already. The 0.6 s leaves time for the change of
    // scene before the caller asks which scene is running.
    void tapNext() {
        tap(kNextInPlace);
        wait(0.6);
    }
};

// --- the dress choice

class DressSelectTest : public OrderTest {
  protected:
    engine::ScrollView* strip() const {
        return static_cast<engine::ScrollView*>(
            find(running(), [](Node* n) { return n->typeName() == std::string("ScrollView"); }));
    }
    // The dress is the frame's first child, so a change in the order of the frame's children would
    // break this lookup.
    Node* preview() const { return one("DST_Frame.png")->getChildren().front(); }
    // Dress i (from 0) once the opening glide has ended.
    void takeDress(int i) { tap({50.0f + 150.0f * static_cast<float>(i), 100}); }
};

// Faces 1, 3 and 5 get ten dresses. Faces 0 and 7 are included to show that any value outside
// those three falls to nineteen, so the rule is not simply odd against even.
TEST_F(DressSelectTest, StripOffersTenOrNineteenDressesByFace) {
    struct Case {
        int face, dresses;
    };
    for (Case c : {Case{1, 10}, Case{3, 10}, Case{5, 10}, Case{2, 19}, Case{4, 19}, Case{6, 19}, Case{0, 19},
                   Case{7, 19}}) {
        game::STORE_FACE = c.face;
        start(game::Dress_Select::scene());
        // Each dress takes 150 units of the strip: 1500 for ten, 2850 for nineteen.
        EXPECT_EQ(strip()->getInnerContainerSize().width, 150.0f * c.dresses) << "face " << c.face;
        // Together with the next check this pins the count from both sides: the last number is
        // there once and the number after it is missing.
        EXPECT_EQ(static_cast<int>(all(pic("CC_In_%d.png", c.dresses)).size()), 1) << "face " << c.face;
        EXPECT_TRUE(all(pic("CC_In_%d.png", c.dresses + 1)).empty()) << "face " << c.face;
        // The cases share one test body, so the director is reset here before the next scene
        // starts.
        engine::Director::instance().reset();
    }
}

TEST_F(DressSelectTest, StripGlidesFromItsRightEndToItsLeftEndInTwoSeconds) {
    game::STORE_FACE = 2;
    start(game::Dress_Select::scene());
    frames(1);
    EXPECT_GT(strip()->getScrollPercentHorizontal(), 95.0f);
    wait(1.0);
    // An even glide from 100 to 0 in two seconds stands at 50 after one. The tolerance absorbs the
    // frame already run.
    EXPECT_NEAR(strip()->getScrollPercentHorizontal(), 50.0f, 2.0f);
    // Brings the total to just over 2.1 s, past the end of the glide, so the exact end value can
    // be expected.
    wait(1.1);
    EXPECT_FLOAT_EQ(strip()->getScrollPercentHorizontal(), 0.0f);
}

TEST_F(DressSelectTest, FirstTakeBringsNextInWithAVoiceLaterTakesOnlyChangeTheDress) {
    game::STORE_FACE = 2;
    start(game::Dress_Select::scene());
    // The strip must have stopped gliding, because takeDress works out its touch point from the
    // dresses' resting places.
    wait(2.1);
    // Reading the effects also empties the list, so this discards the opening sounds and the next
    // call returns what the take alone played.
    effects();

    // Index 3 is touched at x 50 + 450 = 500. The helper counts from 0 but STORE_WEAR and the
    // picture names count from 1, hence dress 4.
    takeDress(3);
    std::vector<std::string> first = effects();
    EXPECT_EQ(game::STORE_WEAR, 4);
    EXPECT_EQ(preview()->dumpPicture(), "DC_Cloth_Cut_4_1.png");
    EXPECT_EQ(count(first, "Sparkle_S_"), 1);
    EXPECT_EQ(count(first, "Vocal_S_"), 0) << "the praise started over the tailor's question";
    // Covers both the delayed praise and Next's glide to x 708.
    wait(1.1);
    EXPECT_EQ(count(effects(), "Vocal_S_"), 1) << "the praise did not follow the question";
    EXPECT_FLOAT_EQ(nextButton()->getPositionX(), 708.0f);
    EXPECT_TRUE(nextButton()->isTouchEnabled());
    // The button's tag records whether a dress has been taken: 0 before, 1 after.
    EXPECT_EQ(nextButton()->getTag(), 1);

    takeDress(1);
    std::vector<std::string> later = effects();
    EXPECT_EQ(game::STORE_WEAR, 2);
    EXPECT_EQ(preview()->dumpPicture(), "DC_Cloth_Cut_2_1.png");
    EXPECT_EQ(count(later, "Sparkle_S_"), 1);
    EXPECT_EQ(count(later, "Vocal_S_"), 0);
    // Allows as long as the first glide was given, so that a second one would have carried Next
    // away from 708.
    wait(1.1);
    EXPECT_FLOAT_EQ(nextButton()->getPositionX(), 708.0f) << "Next moved a second time";
}

TEST_F(DressSelectTest, FrameTouchTakesTheShownDressOnceWithoutChangingIt) {
    game::STORE_FACE = 1;
    // Must be set before the scene starts: the frame touch confirms the stored dress and is
    // expected to leave this value alone.
    game::STORE_WEAR = 5;
    start(game::Dress_Select::scene());
    frames(1);
    effects();
    tap({384, 600});
    EXPECT_EQ(nextButton()->getTag(), 1);
    EXPECT_EQ(game::STORE_WEAR, 5);
    EXPECT_EQ(count(effects(), "Vocal_S_"), 0) << "the praise started over the tailor's question";
    // The touch comes on the first frame, while the opening question is still being asked, so the
    // praise is given longer to arrive than the 1.1 s used after a take at 2.1 s.
    wait(2.7);
    EXPECT_EQ(count(effects(), "Vocal_S_"), 1);
    tap({384, 600});
    EXPECT_TRUE(effects().empty()) << "the frame reacted after a dress was taken";
}

TEST_F(DressSelectTest, TouchOutsideTheFrameTakesNothing) {
    start(game::Dress_Select::scene());
    frames(1);
    tap({20, 950});
    EXPECT_EQ(nextButton()->getTag(), 0);
    EXPECT_FALSE(nextButton()->isTouchEnabled());
}

// --- the measuring

class DressSizeTest : public OrderTest {
  protected:
    static constexpr Vec2 kToolHome{384, 150};
    // Takes the measurement number from 1 to 4; other values would read outside the array. The
    // points are in content coordinates, before any SCALE_Y squeeze.
    static Vec2 point(int s) {
        const Vec2 pts[4] = {{300, 520}, {320, 450}, {320, 300}, {320, 320}};
        return pts[s - 1];
    }
    // The tool at home and its dragged copy show the same picture, so drawing order separates
    // them: home first, copy second. Drawing another node with this picture earlier would shift
    // both indexes.
    Node* tool() const { return all("DS_Tool_1.png").at(0); }
    Node* draggedTool() const { return all("DS_Tool_1.png").at(1); }
    Node* hint() const { return one("Hint_Hand.png"); }
    engine::ClippingNode* clip() const {
        return static_cast<engine::ClippingNode*>(
            find(running(), [](Node* n) { return n->typeName() == std::string("ClippingNode"); }));
    }
    // The box has two pictures. The second is looked for when no node shows the first, so the same
    // call serves the level tapes and the upright one.
    Node* tapeBox() const {
        auto v = all("DS_Tap_Box.png");
        return v.empty() ? one("DS_Tap_Box2.png") : v.front();
    }
    // The paper's labels are its children in the order of the measurements, so measurement s is
    // child s - 1.
    Node* paperLabel(int s) const {
        return one("DS_Paper.png")->getChildren().at(static_cast<std::size_t>(s - 1));
    }
    // Uses slide rather than drag so that no frames pass during the gesture, and the waits that
    // follow count from the drop itself.
    void measure(int s) { slide(kToolHome, point(s), 20); }
};

TEST_F(DressSizeTest, FourMeasurementsInOrderWithTheSameTimingWithSoundOnOrOff) {
    // The second pass shows that the steps do not wait for sounds: with MUSIC at 0 nothing plays,
    // yet the same moments must hold.
    for (int music : {1, 0}) {
        SCOPED_TRACE(music ? "sound on" : "sound off");
        game::MUSIC = music;
        start(game::Dress_Size::scene());
        EXPECT_TRUE(all("DU_Shoes_B1.png").empty() && all("DU_Shoes_G1.png").empty()) << "she wears shoes";
        frames(1);
        effects();
        for (int s = 1; s <= 4; ++s) {
            SCOPED_TRACE(s);
            measure(s);
            EXPECT_FALSE(tool()->isVisible());
            EXPECT_TRUE(parked(draggedTool()));
            EXPECT_EQ(clip()->getStencil()->getPosition(), point(s));
            wait(1.0);
            // Where the box should be after one second of its run. Measurement 1 goes from x 300
            // to 410, 2 and 3 go 100 to the right, and 4 climbs from y 320 to 460, half of its
            // full 280.
            const Vec2 run = s == 4 ? Vec2{0, 140} : Vec2{s == 1 ? 110.0f : 100.0f, 0};
            EXPECT_NEAR(tapeBox()->getPositionX(), point(s).x + run.x, 1.0f);
            EXPECT_NEAR(tapeBox()->getPositionY(), point(s).y + run.y, 1.0f);
            // The label is still hidden at 2.9 s and shown at 3.1 s, which fixes the end of a
            // measurement at about three seconds after the drop.
            wait(1.9);
            EXPECT_FALSE(paperLabel(s)->isVisible());
            wait(0.2);
            EXPECT_TRUE(paperLabel(s)->isVisible());
            EXPECT_TRUE(tool()->isVisible());
            EXPECT_TRUE(parked(tapeBox()));
            std::vector<std::string> fx = effects();
            if (music) {
                EXPECT_EQ(count(fx, "Sparkle_S_4.mp3"), 1);
                EXPECT_EQ(count(fx, "Swipe_S.mp3"), 1);
                EXPECT_EQ(count(fx, pic("Map_Snd_%d.mp3", s)), 1);
                EXPECT_EQ(count(fx, "Sparkle_S_5.mp3"), 1);
                // The swipe sound loops during the run, so the end of the measurement has to stop
                // it explicitly.
                EXPECT_TRUE(audio.loopingEffects().empty());
            } else {
                EXPECT_TRUE(fx.empty());
            }
        }
        EXPECT_EQ(game::VocalSoundFlag, 0);
        EXPECT_FALSE(one("DS_Tap2.png") == nullptr) << "the fourth tape is the upright one";
        wait(1.1);
        EXPECT_FLOAT_EQ(nextButton()->getPositionX(), 708.0f);
        EXPECT_EQ(tool()->getNumberOfRunningActions(), 0) << "the tool still pulses";
        EXPECT_FLOAT_EQ(tool()->getScale(), 1.0f);
        // A fifth drag along a path that worked before must be ignored once all four are done.
        measure(1);
        EXPECT_TRUE(parked(draggedTool())) << "a drag started after the fourth measurement";
        tapNext();
        EXPECT_EQ(runningClass(), "Cloth_Selection");
        engine::Director::instance().reset();
    }
}

// On the phone profiles the content layer is squeezed: the tool and the points are hit where drawn.
TEST_F(DressSizeTest, ToolIsTakenWhereItIsDrawnOnAPhone) {
    game::SCALE_Y = 0.75f;
    start(game::Dress_Size::scene());
    frames(1);
    // Near the drawn tool's lower edge (content y 100, canvas y 75).
    slide({kToolHome.x, 75}, {point(1).x, point(1).y * 0.75f}, 20);
    EXPECT_FALSE(tool()->isVisible()) << "the drawn tool did not start a drag";
    // The drop was made at canvas y 390, which is 520 * 0.75. The stencil is placed inside the
    // squeezed content layer, so its position is compared with the unscaled point.
    EXPECT_EQ(clip()->getStencil()->getPosition(), point(1));
}

TEST_F(DressSizeTest, UprightTapeUnrollsTwoHundredEightyUpwards) {
    start(game::Dress_Size::scene());
    // The measurements come in a fixed order, so the upright one is reached by finishing the first
    // three. Each wait outlasts the three-second run.
    for (int s = 1; s <= 3; ++s) {
        measure(s);
        wait(3.1);
    }
    measure(4);
    Node* stencil = clip()->getStencil();
    EXPECT_EQ(stencil->dumpPicture(), "DS_Tap2.png");
    // With its anchor at the top middle, the stencil hangs below its position. Raising it from y
    // 320 to 600 uncovers the tape upwards from the measuring point.
    EXPECT_EQ(stencil->getAnchorPoint(), Vec2(0.5f, 1));
    EXPECT_EQ(one("DS_Tap2.png")->getParent(), clip());
    wait(2.0);
    EXPECT_NEAR(stencil->getPositionY(), 320 + 280, 0.5f);
    EXPECT_NEAR(stencil->getPositionX(), 320, 0.5f);
}

TEST_F(DressSizeTest, DragThatStartsOffTheToolDoesNothing) {
    start(game::Dress_Size::scene());
    frames(1);
    effects();
    // Starts 216 units to the right of the tool but ends on the right point, so it is the start of
    // the drag that must decide.
    drag({600, 150}, point(1), 20);
    EXPECT_TRUE(tool()->isVisible());
    EXPECT_TRUE(parked(draggedTool()));
    EXPECT_TRUE(parked(tapeBox()));
    EXPECT_TRUE(effects().empty());
}

TEST_F(DressSizeTest, LettingGoEarlyPutsTheToolBackAndHidesTheHintUntilTheNextTouch) {
    start(game::Dress_Size::scene());
    frames(1);
    effects();
    down(kToolHome);
    EXPECT_EQ(hint()->getPosition(), point(1)) << "the hint points at the measuring point";
    move({350, 300});
    EXPECT_FALSE(tool()->isVisible());
    up({350, 300});
    EXPECT_EQ(count(effects(), "Sparkle_S_7.mp3"), 1);
    EXPECT_TRUE(tool()->isVisible());
    EXPECT_EQ(tool()->getPosition(), kToolHome);
    EXPECT_TRUE(parked(draggedTool()));
    EXPECT_TRUE(parked(hint()));
    // Long enough to show that the hint does not come back by itself; the touch after it is what
    // brings it back.
    wait(3.0);
    EXPECT_TRUE(parked(hint()));
    down(kToolHome);
    EXPECT_EQ(hint()->getPosition(), point(1));
}

TEST_F(DressSizeTest, BackDuringAMeasurementLeavesAtOnceWithNothingPending) {
    start(game::Dress_Size::scene());
    frames(1);
    measure(1);
    wait(1.0);
    ASSERT_EQ(audio.loopingEffects(), std::vector<std::string>{"Swipe_S.mp3"});
    // Clears what was played before Back, so that the count of Map_Snd_ below can come from
    // nothing but a step left running.
    effects();
    tap(kBack);
    EXPECT_TRUE(audio.loopingEffects().empty());
    // The measurement had about two seconds to go, so three seconds would expose a step that
    // outlived the scene.
    wait(3.0);
    EXPECT_EQ(runningClass(), "Dress_Select");
    EXPECT_EQ(count(effects(), "Map_Snd_"), 0) << "a pending step ran after Back";
    EXPECT_EQ(game::VocalSoundFlag, 0);
}

// --- the cloth choice

class ClothSelectionTest : public OrderTest {
  protected:
    // Four swatches to a row, 175 apart, with rows 190 apart going down. The integer division
    // picks the row: swatch 5 is column 1, row 1, so (285, 620).
    static Vec2 swatch(int i) {
        return {110.0f + 175.0f * static_cast<float>(i % 4),
                790.0f - 190.0f * static_cast<float>(i / 4) + 20};
    }
    static constexpr Vec2 kCloth{384, 250};
    static constexpr Vec2 kPanelTool{700, 512};
    static constexpr Vec2 kMarkingHint{580, 100};
    Node* cloth() const { return one("CS_Big_Cloth_1.png"); }
    engine::Button* stepButton() const {
        for (Node* n : all("BTN_Next.png"))
            if (n->getPositionY() < 100) return static_cast<engine::Button*>(n);
        return nullptr;
    }
    // The tape handle stands on its bottom edge; the case and its dragged copy are centred.
    Node* handle() const {
        for (Node* n : all("CS_Major_Box.png"))
            if (n->getAnchorPoint().y == 0) return n;
        return nullptr;
    }
    engine::ProgressBar* bar() const { return static_cast<engine::ProgressBar*>(one("CS_Major_Tap.png")); }
    Node* line(int k) const { return one(pic("CS_Cutting_Line_%d.png", k)); }
    Node* hint() const { return one("Hint_Hand.png"); }
    Node* markingTool() const { return all("CC_Tool_Desk_5.png").at(0); }
    // Finds the bubble by its wording, so a change to that text must be made here as well. Null
    // means that the bubble is gone.
    Node* chatText() const { return findText(running(), "Choose the color of the dress."); }

    void colour(int i) { drag(swatch(i), kCloth, 20); }
    void pressStep() { tap({708, 60}); }
    void placeCase() { drag(kPanelTool, {80, 125}, 20); }
    // Pulls the handle from where it stands to x, and lets go.
    void pull(float to) { drag(centre(handle()), {to, 125}, 40); }
    // Expects a freshly started scene. The order is binding: the step button appears when a task
    // is done, and pressing it opens the next one.
    void toMarking() {
        colour(2);
        pressStep();
        placeCase();
        pull(600);
        pressStep();
    }
};

// A child who follows the hint hand from where it starts to where it points finishes every task.
TEST_F(ClothSelectionTest, FollowingTheHintPathsFinishesEveryTask) {
    start(game::Cloth_Selection::scene());
    frames(1);
    // The points in this test are written out instead of using the helpers, since the hint's path
    // differs slightly from theirs: here the drop is at y 200, while kCloth is at 250. Both must
    // be accepted.
    drag({285, 600}, {384, 200}, 20);
    EXPECT_EQ(game::STORE_RGB, 5);
    EXPECT_TRUE(stepButton()->isVisible()) << "the colour drop failed";
    pressStep();
    drag(kPanelTool, {80, 100}, 20);
    EXPECT_TRUE(bar()->isVisible()) << "the tape case did not land";
    drag({80, 150}, {600, 150}, 40);
    EXPECT_TRUE(line(10)->isVisible()) << "the tape did not reach the tenth line";
    pressStep();
    drag(kPanelTool, kMarkingHint, 30);
    EXPECT_EQ(audio.loopingEffects(), std::vector<std::string>{"Twizzer.mp3"})
        << "the marking run did not start";
    // Just longer than the two-second marking run, after which Next becomes touchable.
    wait(2.1);
    EXPECT_TRUE(nextButton()->isTouchEnabled());
}

TEST_F(ClothSelectionTest, ColourIsStoredAtTouchEvenWhenTheDropMisses) {
    start(game::Cloth_Selection::scene());
    frames(1);
    EXPECT_FALSE(stepButton()->isVisible());
    colour(2);
    const engine::Color3B c2{game::kPalette[2].r, game::kPalette[2].g, game::kPalette[2].b};
    EXPECT_EQ(cloth()->getColor(), c2);
    // The cloth's first child is tinted along with it, so both must take the palette colour.
    EXPECT_EQ(cloth()->getChildren().front()->getColor(), c2);
    EXPECT_TRUE(stepButton()->isVisible());
    EXPECT_TRUE(stepButton()->isTouchEnabled());
    effects();

    // Lifts the finger 80 units above the swatch, well away from the cloth. The touch alone stores
    // colour 7, while the tint needs a hit, so the two values differ until the next good drop.
    drag(swatch(7), {swatch(7).x, 700}, 5);
    EXPECT_EQ(game::STORE_RGB, 7);
    EXPECT_EQ(cloth()->getColor(), c2) << "a missed drop tinted the cloth";
    EXPECT_EQ(count(effects(), "Sparkle_S_7.mp3"), 1);
    EXPECT_TRUE(all("CS_Color_Desk.png").at(14)->isVisible());

    colour(11);
    const engine::Color3B c11{game::kPalette[11].r, game::kPalette[11].g, game::kPalette[11].b};
    EXPECT_EQ(cloth()->getColor(), c11);
    EXPECT_EQ(game::STORE_RGB, 11);
}

TEST_F(ClothSelectionTest, ChatBubbleGoesAtTheFirstSwatchTouchOnly) {
    start(game::Cloth_Selection::scene());
    frames(1);
    ASSERT_NE(chatText(), nullptr);
    tap({384, 980});  // on no swatch
    EXPECT_NE(chatText(), nullptr);
    tap(swatch(5));
    EXPECT_EQ(chatText(), nullptr);
}

TEST_F(ClothSelectionTest, TapeFollowsTheFingerOnlyInsideItsBandAndPullingBackHidesTheStep) {
    start(game::Cloth_Selection::scene());
    frames(1);
    colour(0);
    pressStep();
    // The handle is faded until the tape case has been placed, and turns fully opaque then.
    EXPECT_EQ(handle()->getOpacity(), 100);
    placeCase();
    EXPECT_EQ(handle()->getOpacity(), 255);
    EXPECT_TRUE(bar()->isVisible());
    effects();

    pull(600);
    EXPECT_FLOAT_EQ(handle()->getPositionX(), 600.0f);
    // The bar is 700 units long in effect: percent is x / 7, so the handle at 600 gives about
    // 85.7.
    EXPECT_NEAR(bar()->getPercent(), 600.0f / 7.0f, 0.01f);
    EXPECT_TRUE(line(10)->isVisible());
    EXPECT_TRUE(stepButton()->isVisible());
    EXPECT_TRUE(effects().size() > 0) << "no Tap_8 while the tape passed the line dots";

    // Past the band's right end: the handle keeps its last place inside it.
    pull(720);
    // The band ends at 680 and moves beyond it are ignored, not clamped. With even steps of 3
    // units from 600, the last one inside is 678, so the handle stops a little short of the edge.
    EXPECT_LT(handle()->getPositionX(), 680.0f);
    EXPECT_GT(handle()->getPositionX(), 670.0f);
    EXPECT_NEAR(bar()->getPercent(), handle()->getPositionX() / 7.0f, 0.01f);
    EXPECT_TRUE(line(10)->isVisible());

    pull(300);
    EXPECT_FALSE(line(10)->isVisible());
    EXPECT_TRUE(line(5)->isVisible());
    EXPECT_FALSE(stepButton()->isVisible());
    EXPECT_FALSE(stepButton()->isTouchEnabled());
    effects();
    // Lifting a finger with no drag in progress must not play the sound of a failed drop.
    up(centre(handle()));
    EXPECT_TRUE(effects().empty());

    // Below the band's left end likewise.
    pull(40);
    EXPECT_GT(handle()->getPositionX(), 80.0f);
}

TEST_F(ClothSelectionTest, MarkingDragThatEndsShortShowsTheToolAgain) {
    start(game::Cloth_Selection::scene());
    frames(1);
    toMarking();
    effects();
    down(kPanelTool);
    // The hint shows the drag's target as soon as the tool is touched, before any movement.
    EXPECT_EQ(hint()->getPosition(), Vec2(580, 100));
    move({600, 300});
    EXPECT_FALSE(markingTool()->isVisible());
    up({600, 300});
    EXPECT_EQ(count(effects(), "Sparkle_S_7.mp3"), 1);
    EXPECT_TRUE(markingTool()->isVisible());
    EXPECT_TRUE(parked(hint()));
    down(kPanelTool);
    EXPECT_EQ(hint()->getPosition(), Vec2(580, 100));
}

TEST_F(ClothSelectionTest, MarkingRunBlinksTheLineForTwoSecondsThenNextLeadsToCutting) {
    start(game::Cloth_Selection::scene());
    frames(1);
    toMarking();
    effects();
    drag(kPanelTool, kMarkingHint, 30);
    EXPECT_EQ(audio.loopingEffects(), std::vector<std::string>{"Twizzer.mp3"});
    int shown = 0, hidden = 0;
    // Samples the line on each frame of the run. Requiring more than 20 frames of each state
    // proves that it blinks, without fixing the blink rate.
    for (int f = 0; f < 110; ++f) {
        frames(1);
        (line(10)->isVisible() ? shown : hidden)++;
    }
    EXPECT_GT(shown, 20);
    EXPECT_GT(hidden, 20);
    EXPECT_FALSE(audio.loopingEffects().empty()) << "the run ended early";
    // Makes 122 frames in all, just over two seconds at sixty frames a second, so the run must end
    // between the two checks.
    frames(12);
    EXPECT_TRUE(audio.loopingEffects().empty());
    EXPECT_TRUE(parked(markingTool()));
    wait(1.0);
    EXPECT_FLOAT_EQ(nextButton()->getPositionX(), 708.0f);
    EXPECT_EQ(count(effects(), "Sparkle_S_5.mp3"), 1);
    tapNext();
    EXPECT_EQ(runningClass(), "Cloth_Cutting");
}

TEST_F(ClothSelectionTest, BackDuringTheMarkingRunLeavesWithNothingPending) {
    start(game::Cloth_Selection::scene());
    frames(1);
    toMarking();
    drag(kPanelTool, kMarkingHint, 30);
    wait(0.5);
    ASSERT_EQ(audio.loopingEffects(), std::vector<std::string>{"Twizzer.mp3"});
    tap(kBack);
    EXPECT_TRUE(audio.loopingEffects().empty());
    // Outlasts the remaining second and a half of the run, so a late step would have had time to
    // act on the new scene or on VocalSoundFlag.
    wait(3.0);
    EXPECT_EQ(runningClass(), "Dress_Size");
    EXPECT_EQ(game::VocalSoundFlag, 0);
}

// --- the way between the scenes

TEST_F(OrderTest, BackLeadsOneSceneBack) {
    // Pairs a scene's factory function with the class name expected to be running after Back.
    struct Case {
        engine::Scene* (*scene)();
        const char* back;
    };
    for (Case c :
         {Case{&game::Dress_Select::scene, "Char_Come"}, Case{&game::Dress_Size::scene, "Dress_Select"},
          Case{&game::Cloth_Selection::scene, "Dress_Size"}}) {
        start(c.scene());
        frames(1);
        tap(kBack);
        wait(0.6);
        EXPECT_EQ(runningClass(), c.back);
        engine::Director::instance().reset();
    }
}

TEST_F(OrderTest, ArrivalEndsInTheDressChoice) {
    start(game::makeScene("Char_Come"));
    // No touch is given: the arrival plays through and changes scene by itself.
    until(17.1);
    EXPECT_EQ(runningClass(), "Dress_Select");
}

TEST_F(OrderTest, DressChoiceNextLeadsToMeasuring) {
    start(game::Dress_Select::scene());
    frames(1);
    // Touching the frame takes the dress already shown, the shortest way to make Next come in. The
    // wait then lets it reach the place where tapNext touches.
    tap({384, 600});
    wait(1.1);
    tapNext();
    EXPECT_EQ(runningClass(), "Dress_Size");
}
