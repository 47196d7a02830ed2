// The dress-up: the wear rule, the three steps in the tags of Back and Next, backdrops, the farewell, and
// the stickers (thumbnails, placing, dragging, the dustbin) and the thank-you.

#include "engine/scene/Button.h"
#include "engine/scene/ParticleSystem.h"
#include "engine/scene/ScrollView.h"
#include "game/app/Palette.h"
#include "game/scenes/customer/CustomerFigure.h"
#include "game/scenes/dressup/DressUp.h"
#include "test_customer_fixture.h"

using engine::Node;
using engine::Vec2;

namespace {

Vec2 centreOf(const Node* n) {
    const engine::Rect r = n->getWorldBoundingBox();
    return {r.minX() + r.size.width / 2, r.minY() + r.size.height / 2};
}

// Free places on the picture for stickers, away from buttons, bar, panel and dustbin.
constexpr Vec2 kSpotA{400, 650}, kSpotB{420, 660}, kSpotC{330, 480};

}  // namespace

class DressUpTest : public CustomerSceneTest {
  protected:
    game::DressUp* dressUp = nullptr;
    // Some tests call this again between cases to start afresh, so the face, scale or sound
    // setting a case needs has to be set after it and before open().
    void SetUp() override {
        CustomerSceneTest::SetUp();
        game::STORE_FACE = 2;
        game::STORE_BODY = 1;
    }
    void open() { dressUp = start(static_cast<game::DressUp*>(game::DressUp::scene())); }
    // The button is looked up anew at each call, because Next shows another picture in step 3. The
    // type is tested first, since the cast to Button is unchecked.
    engine::Button* button(const std::string& picture) const {
        return static_cast<engine::Button*>(find(running(), [&](Node* n) {
            return std::string(n->typeName()) == "Button" &&
                   static_cast<engine::Button*>(n)->normalPicture() == picture;
        }));
    }
    void press(const std::string& picture) {
        engine::Button* b = button(picture);
        ASSERT_NE(b, nullptr) << picture;
        tap(centreOf(b));
    }
    void next() { press(dressUp->step() == 3 ? "BTN_Right.png" : "BTN_Next.png"); }
    // Opens category c (1..4) and, when kind > 0, picks that thumbnail once the list has rolled in.
    void choose(int c, int kind) {
        press(pic("STKR_BTN_%d.png", c));
        wait(2.1);
        if (kind <= 0) return;
        // Scroll the list up, as a child would, until the thumbnail is in view.
        const std::string thumb = pic("STKR_%d_%d.png", c, kind);
        // Canvas y grows upwards, so dragging from 260 to 500 pulls lower thumbnails into view.
        // The finger covers two rows of 120 each time, and 12 tries are enough for the longest
        // list of 21 rows. The wait lets the list come to rest before the thumbnail is pressed.
        for (int tries = 0; tries < 12 && centreOf(button(thumb)).y < 250; ++tries) {
            drag({698, 260}, {698, 500}, 20);
            wait(1.5);
        }
        press(thumb);
        ASSERT_TRUE(dressUp->stickerChosen()) << thumb << " at " << centreOf(button(thumb)).y;
        ASSERT_TRUE(dressUp->stickerChosen());
        ASSERT_EQ(dressUp->stickerKind(), kind);
    }
    Node* dustbin() const { return findPicture(running(), "Dustbin_1.png"); }
    Node* lid() const { return findPicture(running(), "Dustbin_3.png"); }
    // Found by its place as first child and not by picture, since the backdrop button changes the
    // picture.
    engine::Sprite* background() const {
        return static_cast<engine::Sprite*>(running()->getChildren().front());
    }
    // The heart particles, whether the particle system loaded or stood in as a named node.
    Node* hearts() const {
        return find(running(), [](Node* n) {
            if (n->getName() == "Heart_Part.plist") return true;
            auto* p = dynamic_cast<engine::ParticleSystem*>(n);
            return p && p->getFile() == "Heart_Part.plist";
        });
    }
    int placedStickers() const { return static_cast<int>(dressUp->stickers().size()); }
};

// --- the wear rule

TEST_F(DressUpTest, EveryDressIsWornByTheWearRule) {
    using L = game::WearLayer;
    // A layer is a picture number and a palette index. These values mirror the STORE_ and RGB_
    // numbers set for each case below, and the expected lists run from back to front.
    const L top{7, 1}, bottom{3, 2};
    auto dress = [](int n) { return L{n, 5}; };
    struct Case {
        std::vector<int> dresses;
        std::function<std::vector<L>(int)> layers;
    };
    const Case cases[] = {
        {{1},
         [&](int n) {
             return std::vector<L>{top, dress(n)};
         }},
        {{5},
         [&](int n) {
             return std::vector<L>{bottom, top, dress(n)};
         }},
        {{6, 7, 8, 9, 12, 13, 17},
         [&](int n) {
             return std::vector<L>{bottom, dress(n)};
         }},
        {{11, 14, 19}, [&](int n) { return std::vector<L>{dress(n)}; }},
        {{2, 3, 4, 10, 15, 16, 18},
         [&](int n) {
             return std::vector<L>{dress(n), top};
         }},
    };
    int covered = 0;
    for (const Case& c : cases) {
        for (int n : c.dresses) {
            SCOPED_TRACE("dress " + std::to_string(n));
            SetUp();
            game::STORE_TOP = 7;
            game::STORE_BTM = 3;
            game::RGB_TOP = 1;
            game::RGB_BTM = 2;
            game::STORE_RGB = 5;
            game::STORE_WEAR = n;
            const std::vector<L> expected = c.layers(n);
            // The rule is checked on its own first and the drawing after it, so a failure shows
            // which of the two is off.
            EXPECT_EQ(game::wearLayers(game::CharWear::Dress), expected);
            open();
            // What is drawn on the body: the pictures and their tints, first to last.
            Node* body = findPicture(running(), "DU_Body_1.png");
            ASSERT_NE(body, nullptr);
            std::vector<L> drawn;
            // sortedChildren() gives the drawing order, and the tag picks the clothes from the
            // body's other children. The number is read back from the picture name and the tint
            // from the palette. Left at 0 or -1 when nothing matches, they cannot equal an
            // expected layer.
            for (Node* w : body->sortedChildren()) {
                if (w->getTag() != game::kCharWear) continue;
                int number = 0;
                std::sscanf(w->dumpPicture().c_str(), "DU_Wear_%d.png", &number);
                int tint = -1;
                for (int i = 0; i < 12; ++i)
                    if (w->getColor() ==
                        engine::Color3B{game::kPalette[i].r, game::kPalette[i].g, game::kPalette[i].b})
                        tint = i;
                drawn.push_back({number, tint});
            }
            EXPECT_EQ(drawn, expected);
            EXPECT_NE(body->getChildByTag(game::kCharShoes), nullptr);
            ++covered;
        }
    }
    // The dress lists are written by hand, so the total shows when one of the 19 dresses is left
    // out.
    EXPECT_EQ(covered, 19);
}

// --- the three steps

TEST_F(DressUpTest, NextPressedAtOnceGoesThroughAllThreeStepsToTheNextCustomer) {
    open();
    EXPECT_NE(findText(running(), "Make My Dress More Beautifull, Can you help me..!"), nullptr);
    // Reads and drops the cues so far, so that the later check sees only those of the presses.
    effects();
    next();
    EXPECT_EQ(dressUp->step(), 2);
    EXPECT_EQ(findText(running(), "Make My Dress More Beautifull, Can you help me..!"), nullptr);
    EXPECT_EQ(dustbin()->getPosition(), engine::kParked);
    EXPECT_FALSE(button("BTN_Next.png")->isTouchEnabled());
    EXPECT_NEAR(button("BG_BTN.png")->getPositionX(), 708, 0.01);
    next();  // locked until Back_Method
    EXPECT_EQ(dressUp->step(), 2);
    wait(1.05);
    next();
    EXPECT_EQ(dressUp->step(), 3);
    EXPECT_NE(button("BTN_Right.png"), nullptr);
    // Three presses but two sounds: the one during the lock was silent as well as without effect.
    EXPECT_EQ(effects(), (std::vector<std::string>{"Tap_2.mp3", "Tap_2.mp3"}));
    wait(2.05);
    effects();
    next();
    EXPECT_EQ(effects(), std::vector<std::string>{}) << "no sound on the way to the next customer";
    wait(0.6);
    EXPECT_EQ(runningClass(), "Char_Come");
    EXPECT_EQ(game::STORE_WEAR, 1);
}

TEST_F(DressUpTest, BackdropsCycleAndSurviveBackToDecorating) {
    open();
    next();
    wait(1.05);
    std::vector<std::string> shown;
    for (int i = 0; i < 4; ++i) {
        press("BG_BTN.png");
        shown.push_back(background()->getPicture());
    }
    // The first press already leaves DU_BG_1. The fourth ends on DU_BG_2, so the check after Back
    // can tell a kept backdrop from one reset to the first.
    EXPECT_EQ(shown, (std::vector<std::string>{"DU_BG_2.png", "DU_BG_3.png", "DU_BG_1.png", "DU_BG_2.png"}));
    press("BTN_Back.png");
    EXPECT_EQ(dressUp->step(), 1);
    EXPECT_EQ(background()->getPicture(), "DU_BG_2.png");
    EXPECT_NEAR(dustbin()->getPositionX(), 80, 0.01);
}

TEST_F(DressUpTest, BackFromTheFarewellRemovesItsSceneryButTheThanksStillComes) {
    open();
    next();
    wait(1.05);
    next();
    EXPECT_EQ(dressUp->step(), 3);
    EXPECT_EQ(background()->getChildrenCount(), 5u);  // shop, overlay, backdrop, two doors
    wait(0.5);
    press("BTN_Back.png");
    EXPECT_EQ(dressUp->step(), 2);
    EXPECT_EQ(background()->getChildrenCount(), 0u);
    EXPECT_NE(button("BTN_Next.png"), nullptr);
    // Back comes 0.5 s into the zoom. She must be at full size and in her place at once, not stuck
    // partway between 0.7 and 1.
    Node* show = dressUp->getChildren()[1];
    EXPECT_EQ(show->getScale(), 1.0f);
    EXPECT_EQ(show->getPosition(), Vec2(384, 0));
    effects();
    // With the 0.5 s above this makes 2.05 s. The thanks is timed from entering the farewell, and
    // going back does not cancel it.
    wait(1.55);  // 2 s after entering the farewell
    EXPECT_NE(findText(running(), "Thank you...!!!"), nullptr);
    EXPECT_EQ(effects(), std::vector<std::string>{"Vocal_G1.mp3"});
    EXPECT_NE(hearts(), nullptr);
    wait(4.1);
    EXPECT_EQ(findText(running(), "Thank you...!!!"), nullptr);
}

TEST_F(DressUpTest, FarewellZoomsHerInAndTheDoorsCloseBehindHer) {
    open();
    next();
    wait(1.05);
    next();
    Node* show = dressUp->getChildren()[1];
    EXPECT_NEAR(show->getScale(), 0.7f, 1e-4);
    EXPECT_EQ(show->getPosition(), Vec2(384, 400));
    // The two doors share one picture and differ in being mirrored: the plain one closes from the
    // right, the mirrored one from the left.
    auto door = [&](bool mirrored) {
        return find(background(), [&](Node* n) {
            return n->dumpPicture() == "Door_1.png" &&
                   static_cast<engine::Sprite*>(n)->isFlippedX() == mirrored;
        });
    };
    ASSERT_NE(door(false), nullptr);
    ASSERT_NE(door(true), nullptr);
    wait(2.05);  // she stands in place at full size; the doors are on their way
    EXPECT_NEAR(show->getScale(), 1.0f, 1e-4);
    EXPECT_NEAR(show->getPositionY(), 0, 0.01);
    // The plain door's left edge is still right of 384, the middle of the 768 wide canvas.
    EXPECT_GT(door(false)->getWorldBoundingBox().minX(), 384);
    wait(1.0);  // they meet in the middle, behind her
    EXPECT_NEAR(door(false)->getWorldBoundingBox().minX(), 384, 0.01);
    EXPECT_NEAR(door(true)->getWorldBoundingBox().maxX(), 384, 0.01);
    EXPECT_EQ(door(false)->getWorldBoundingBox().maxY(), 1024);
}

TEST_F(DressUpTest, HerBubblesLieOnTheCanvasOnEveryProfileAndPointAtHerHead) {
    // Three scales and six faces give 18 runs. Faces share bodies in pairs: (face + 1) / 2 in
    // whole numbers is body 1 for faces 1 and 2, body 2 for 3 and 4, and body 3 for 5 and 6.
    for (float scaleY : {1.0f, 0.75f, 0.65f})
        for (int face = 1; face <= 6; ++face) {
            SCOPED_TRACE("SCALE_Y " + std::to_string(scaleY) + ", face " + std::to_string(face));
            SetUp();
            game::SCALE_Y = scaleY;
            game::STORE_FACE = face;
            game::STORE_BODY = (face + 1) / 2;
            open();
            expectBubbleFits(running(), "Make My Dress More Beautifull, Can you help me..!", true);
            next();
            wait(1.05);
            next();
            wait(2.05);
            expectBubbleFits(running(), "Thank you...!!!", true);
        }
}

TEST_F(DressUpTest, CheerFollowsTheFaceAndSoundOffStillThanks) {
    struct Case {
        int face, music;
        std::vector<std::string> cheer;
    };
    // Faces 1 and 5 cheer with the B1 voice and face 6 with G1. With MUSIC at 0 no cue is played,
    // but the bubble and the hearts still come.
    const Case cases[] = {
        {6, 1, {"Vocal_G1.mp3"}}, {5, 1, {"Vocal_B1.mp3"}}, {1, 1, {"Vocal_B1.mp3"}}, {4, 0, {}}};
    for (const Case& c : cases) {
        SetUp();
        game::STORE_FACE = c.face;
        game::STORE_BODY = (c.face + 1) / 2;
        game::MUSIC = c.music;
        open();
        next();
        wait(1.05);
        next();
        effects();
        wait(2.05);
        SCOPED_TRACE("face " + std::to_string(c.face));
        EXPECT_EQ(effects(), c.cheer);
        EXPECT_NE(findText(running(), "Thank you...!!!"), nullptr);
        // Both sides are truth values that must differ: hair 6 is on show exactly when the face is
        // 6.
        EXPECT_NE(findPicture(running(), "DU_Hair_6.png") != nullptr, c.face != 6);
        EXPECT_NE(hearts(), nullptr);
    }
}

// --- stickers

TEST_F(DressUpTest, TouchesPlaceNothingUntilAThumbnailIsPicked) {
    open();
    tap(kSpotA);
    // This opens the category without picking. The bubble goes, but neither a tap nor a drag may
    // place a sticker until a thumbnail has been pressed.
    choose(1, 0);
    EXPECT_EQ(findText(running(), "Make My Dress More Beautifull, Can you help me..!"), nullptr);
    tap(kSpotA);
    drag(kSpotA, kSpotB);
    EXPECT_EQ(placedStickers(), 0);
    press("STKR_1_3.png");
    tap(kSpotA);
    ASSERT_EQ(placedStickers(), 1);
    EXPECT_EQ(dressUp->stickers()[0]->getPicture(), "STKR_1_3.png");
}

TEST_F(DressUpTest, CategoryListsAndPlacedScales) {
    struct Case {
        int category, thumbnails;
        float placedScale;
    };
    for (Case c : {Case{1, 16, 0.6f}, Case{2, 11, 0.4f}, Case{3, 21, 1.0f}, Case{4, 13, 0.6f}}) {
        SetUp();
        open();
        choose(c.category, 1);
        auto* list = static_cast<engine::ScrollView*>(
            find(running(), [](Node* n) { return std::string(n->typeName()) == "ScrollView"; }));
        ASSERT_NE(list, nullptr);
        // Rows are 120 high, so 16 thumbnails make a list of 1920 and 21 make one of 2520.
        EXPECT_EQ(list->getInnerContainerSize().height, c.thumbnails * 120.0f);
        EXPECT_EQ(list->getInnerContainer()->getChildrenCount(), static_cast<std::size_t>(c.thumbnails));
        EXPECT_NE(findPicture(running(), pic("STKR_%d_%d.png", c.category, c.thumbnails)), nullptr);
        tap(kSpotC);
        // The scale is read after a short wait, so that the sticker has settled at its final size.
        wait(0.25);
        ASSERT_EQ(placedStickers(), 1) << "category " << c.category;
        EXPECT_NEAR(dressUp->stickers()[0]->getScale(), c.placedScale, 1e-4) << "category " << c.category;
    }
}

TEST_F(DressUpTest, TapOnAStickerSelectsItAndOverlapGoesToTheFirstPlaced) {
    open();
    choose(3, 2);
    tap(kSpotA);
    wait(0.25);
    tap(kSpotB);  // on the first: selects it, places nothing
    EXPECT_EQ(placedStickers(), 1);
    // Place a second one that overlaps the first, then touch the overlap: the first one moves.
    tap({kSpotA.x + 150, kSpotA.y});
    wait(0.25);
    // The second sticker has to be placed clear of the first and then dragged over it, because a
    // tap on the first would select that one and place nothing.
    drag({kSpotA.x + 150, kSpotA.y}, {kSpotA.x + 40, kSpotA.y});
    ASSERT_EQ(placedStickers(), 2);
    auto* first = dressUp->stickers()[0];
    auto* second = dressUp->stickers()[1];
    ASSERT_TRUE(first->getBoundingBox().intersectsRect(second->getBoundingBox()));
    const Vec2 overlap{kSpotA.x + 20, kSpotA.y};
    // The touch is 20 units from the middle of either sticker. The first ends exactly at the
    // finger's last point, (200, 900), so the distance between grab point and middle is not kept.
    drag(overlap, {200, 900});
    EXPECT_EQ(first->getPosition(), Vec2(200, 900));
    EXPECT_EQ(second->getPosition(), Vec2(kSpotA.x + 40, kSpotA.y));
    // Dragged last, it is drawn in front.
    EXPECT_EQ(first->getParent()->sortedChildren().back(), first);
}

TEST_F(DressUpTest, DustbinPlacesNothingAndSwallowsADraggedSticker) {
    open();
    choose(4, 5);
    const Vec2 bin = centreOf(dustbin());
    tap(bin);
    EXPECT_EQ(placedStickers(), 0);
    // Placed with a tap and dragged in the same touch onto the dustbin: thrown away, the lid tips meanwhile.
    down(kSpotA);
    move(kSpotB);
    EXPECT_EQ(lid()->getRotation(), 0);
    // Over the dustbin the lid turns to -20 degrees, and letting go there lays it flat again.
    move(bin);
    EXPECT_EQ(lid()->getRotation(), -20);
    up(bin);
    EXPECT_EQ(lid()->getRotation(), 0);
    // A thrown sticker is not taken out of the list. It stays as an entry parked off the picture,
    // so the count remains 1 and the next tap makes it 2.
    ASSERT_EQ(placedStickers(), 1);
    EXPECT_EQ(dressUp->stickers()[0]->getPosition(), engine::kParked);
    EXPECT_EQ(dressUp->selectedSticker(), game::DressUp::kNoSticker);
    tap(kSpotA);  // the thrown one is never hit again: a new one comes
    EXPECT_EQ(placedStickers(), 2);
}

TEST_F(DressUpTest, KindBeyondTheNewCategoryPlacesNothingUntilPicked) {
    open();
    choose(3, 21);
    // The picked kind, 21, is kept across a change of category. Category 1 has 16 kinds and
    // category 2 has 11, so it fits neither, and taps place nothing.
    choose(1, 0);
    tap(kSpotA);
    EXPECT_EQ(placedStickers(), 0);
    choose(2, 0);  // kind 21 > 11 still
    tap(kSpotA);
    EXPECT_EQ(placedStickers(), 0);
    press("STKR_2_4.png");
    tap(kSpotA);
    ASSERT_EQ(placedStickers(), 1);
    EXPECT_EQ(dressUp->stickers()[0]->getPicture(), "STKR_2_4.png");
}

TEST_F(DressUpTest, LeavingDecorationClearsTheChoice) {
    open();
    choose(1, 2);
    next();
    wait(1.05);
    // This tap falls in step 2, where there is no decorating. The one after Back shows that
    // returning to step 1 does not bring the old choice back.
    tap(kSpotA);
    press("BTN_Back.png");
    wait(1.05);
    tap(kSpotA);
    EXPECT_EQ(placedStickers(), 0);
    EXPECT_FALSE(dressUp->stickerChosen());
    EXPECT_EQ(findPicture(running(), "Side_Panel_1.png")->getPosition(), engine::kParked);
}
