// The collecting game: the first touch only starts it, catches and misses move the count within its
// bounds, the twentieth catch completes it, and uncaught objects always meet the floor.
#include <algorithm>

#include "engine/action/Action.h"
#include "engine/scene/ProgressBar.h"
#include "game/scenes/collecting/Play_Level.h"
#include "tests/game/test_customer_fixture.h"

namespace {

using game::Play_Level;

class CollectingTest : public CustomerSceneTest {
  protected:
    Play_Level* level = nullptr;
    void SetUp() override {
        CustomerSceneTest::SetUp();
        engine::Scene* s = Play_Level::scene();
        start(s);
        level = dynamic_cast<Play_Level*>(s->getChildren().front());
        ASSERT_NE(level, nullptr);
        frames(1);
    }
    engine::Node* basket() { return findPicture(running(), "Basket.png"); }
    std::vector<engine::Node*> falling() {
        std::vector<engine::Node*> all, out;
        running()->collectDrawOrder(all);
        for (auto* n : all)
            if (n->getTag() == Play_Level::kObjectTag) out.push_back(n);
        return out;
    }
    float barPercent() {
        auto* bar = dynamic_cast<engine::ProgressBar*>(
            find(running(), [](engine::Node* n) { return std::string(n->typeName()) == "ProgressBar"; }));
        return bar ? bar->getPercent() : -1;
    }
    // A falling object of the game's kind at `at`, dropped by `fall` over `seconds` (none: it stays).
    engine::Node* drop(engine::Vec2 at, float fall = 0, float seconds = 1) {
        auto* item = engine::Sprite::create("MG_ITEM_1.png");
        item->setPosition(at);
        basket()->getParent()->addChild(item, 1, Play_Level::kObjectTag);
        level->CREATE_PBODY(Play_Level::kObjectBody, item);
        if (fall > 0)
            item->runAction(engine::Sequence::create(
                {engine::MoveBy::create(seconds, {0, -fall}), engine::RemoveSelf::create()}));
        item->retain();
        return item;
    }
    // Plays for `seconds`, holding the basket and keeping it under the lowest falling object when `catching`,
    // or far off screen otherwise.
    void play(double seconds, bool catching) {
        engine::Vec2 at = basket()->getPosition() + engine::Vec2(0, 20);
        down(at);
        for (int f = 0; f < static_cast<int>(seconds * 60); ++f) {
            float x = -2000;
            if (catching) {
                float lowest = 1e9f;
                x = basket()->getPositionX();
                for (auto* n : falling())
                    if (n->getPositionY() < lowest) {
                        lowest = n->getPositionY();
                        x = n->getPositionX();
                    }
            }
            move({x, 20});
            frames(1);
        }
        up({0, 20});
    }
};

TEST_F(CollectingTest, FirstTouchOnlyStartsTheGameEvenOnTheBasket) {
    engine::Vec2 b = basket()->getPosition();
    EXPECT_FALSE(level->started());
    drag(b + engine::Vec2(0, 20), {100, 20});
    EXPECT_TRUE(level->started());
    EXPECT_FLOAT_EQ(basket()->getPositionX(), b.x);  // the first touch did not take hold of it
    EXPECT_EQ(findText(running(), "Collect the objects into the basket. \n & \n LET'S PLAY"), nullptr);
    wait(0.8);
    EXPECT_EQ(falling().size(), 1u);
}

TEST_F(CollectingTest, MissesAtZeroAreSilentAndUncaughtObjectsMeetTheFloor) {
    tap({400, 500});
    effects();
    play(12, false);
    frames(6 * 60);
    EXPECT_EQ(level->count(), 0);
    for (auto& e : effects()) EXPECT_NE(e, "Tap_9.mp3");
}

TEST_F(CollectingTest, CatchingTwentyCompletesAndLaterContactsChangeNothing) {
    tap({400, 500});
    effects();
    play(40, true);
    EXPECT_EQ(level->count(), Play_Level::kGoal);
    EXPECT_FLOAT_EQ(barPercent(), 100);
    auto* next = findPicture(running(), "BTN_Next.png");
    ASSERT_NE(next, nullptr);
    frames(60);
    EXPECT_NEAR(next->getPositionX(), 768 - 60, 0.01);
    EXPECT_EQ(next->dumpTouchable(), 1);
    // The spawner has stopped; objects still falling go without sound or count.
    int before = static_cast<int>(falling().size());
    effects();
    play(6, false);
    EXPECT_EQ(level->count(), Play_Level::kGoal);
    EXPECT_TRUE(falling().empty());
    EXPECT_LE(before, 7);
    for (auto& e : effects()) {
        EXPECT_NE(e, "Tap_7.mp3");
        EXPECT_NE(e, "Tap_9.mp3");
    }
}

TEST_F(CollectingTest, EveryUncaughtObjectCountsAsOneMiss) {
    tap({400, 500});
    play(14, true);
    int caught = level->count();
    ASSERT_GT(caught, 5);
    EXPECT_FLOAT_EQ(barPercent(), caught * 5.0f);
    // Move the basket away, then follow every object made from now on until it is gone.
    play(0.1, false);
    std::vector<engine::Node*> seen;
    for (auto* n : falling()) {
        n->retain();
        seen.push_back(n);
    }
    for (int f = 0; f < 6 * 60; ++f) {
        frames(1);
        for (auto* n : falling())
            if (std::find(seen.begin(), seen.end(), n) == seen.end()) {
                n->retain();
                seen.push_back(n);
            }
        if (f == 2 * 60) level->unscheduleAllCallbacks();  // no new objects after 2 s
    }
    int gone = 0;
    for (auto* n : seen) {
        gone += n->getParent() == nullptr;
        n->release();
    }
    EXPECT_EQ(gone, static_cast<int>(seen.size()));
    EXPECT_EQ(level->count(), std::max(0, caught - gone));
    EXPECT_FLOAT_EQ(barPercent(), level->count() * 5.0f);
}

TEST_F(CollectingTest, WhatFallsIntoTheBasketsMouthIsCaughtAndWhatFallsBesideItIsMissed) {
    // The catching box is 120 wide, 10 right of the picture's centre; an object's box is 40 wide.
    struct Case {
        float dx;
        int countAfter;
    } cases[] = {{10, 1}, {-65, 2}, {85, 3}, {-75, 2}, {95, 1}, {-200, 0}};
    const float x = basket()->getPositionX();
    for (const Case& c : cases) {
        engine::Node* item = drop({x + c.dx, 600}, 600);
        wait(1.1);
        EXPECT_EQ(item->getParent(), nullptr) << c.dx;
        EXPECT_EQ(level->count(), c.countAfter) << "object at basket x + " << c.dx;
        item->release();
    }
}

TEST_F(CollectingTest, TwoObjectsOrTheBasketOnTheFloorChangeNothing) {
    engine::Node* caught = drop(basket()->getPosition() + engine::Vec2(10, 300), 300);
    wait(1.1);
    caught->release();
    ASSERT_EQ(level->count(), 1);
    effects();
    engine::Node* a = drop({200, 600});
    engine::Node* b = drop({210, 610});
    basket()->setPosition(384, -145);  // its box now straddles the floor's top edge
    frames(3);
    EXPECT_NE(a->getParent(), nullptr);
    EXPECT_NE(b->getParent(), nullptr);
    EXPECT_EQ(level->count(), 1);
    EXPECT_FLOAT_EQ(barPercent(), 5);
    EXPECT_TRUE(effects().empty());
    a->release();
    b->release();
}

}  // namespace
