// The physics contact world: which boxes touch, how often a pair is reported, and what a contact call may do.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "EngineFixture.h"
#include "engine/action/Action.h"
#include "engine/input/Events.h"
#include "engine/physics/Physics.h"
#include "engine/scene/Director.h"

using namespace engine;

namespace {

class PhysicsTest : public EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        world = Scene::createWithPhysics();
        world->getPhysicsWorld()->setGravity({0, 0});
        Director::instance().replaceScene(world, 0);
        frames(1);
        layer = Layer::create();
        world->addChild(layer);
        auto l = EventListenerPhysicsContact::create();
        l->onContactBegin = [this](PhysicsContact& c) {
            contacts.push_back(
                {c.getNodeA() ? c.getNodeA()->getTag() : -1, c.getNodeB() ? c.getNodeB()->getTag() : -1});
            if (onContact) onContact(c);
            return true;
        };
        Director::instance().getEventDispatcher().addEventListenerWithSceneGraphPriority(l, layer);
    }
    // A node of that size with an edge box as the collecting game makes them.
    Node* boxNode(int tag, Vec2 at, Size size, Size box, Vec2 offset = {}) {
        Node* n = Node::create();
        n->setContentSize(size);
        n->setAnchorPoint({0.5f, 0.5f});
        n->setPosition(at);
        n->setTag(tag);
        auto* b = PhysicsBody::createEdgeBox(box, {0.1f, 0.5f, 0.5f}, 1, offset);
        b->setCategoryBitmask(1);
        b->setCollisionBitmask(0);
        b->setContactTestBitmask(1);
        n->setPhysicsBody(b);
        layer->addChild(n);
        return n;
    }
    Scene* world = nullptr;
    Layer* layer = nullptr;
    std::vector<std::pair<int, int>> contacts;
    std::function<void(PhysicsContact&)> onContact;
};

}  // namespace

TEST_F(PhysicsTest, CrossingEdgesTouchNestedBoxesDoNot) {
    // Edge boxes are hollow: a small box wholly inside a big one touches no edge.
    boxNode(1, {400, 400}, {200, 200}, {200, 200});
    boxNode(2, {400, 400}, {50, 50}, {50, 50});
    frames(2);
    EXPECT_TRUE(contacts.empty());
    boxNode(3, {500, 400}, {50, 50}, {50, 50});  // straddles the big box's right edge
    frames(2);
    ASSERT_EQ(contacts.size(), 1u);
    EXPECT_EQ(contacts[0], std::make_pair(1, 3));
}

TEST_F(PhysicsTest, OneCallPerPairWhileItTouchesAndAgainAfterParting) {
    Node* a = boxNode(1, {100, 100}, {100, 100}, {100, 100});
    boxNode(2, {160, 160}, {100, 100}, {100, 100});  // two edges of each cross: four segment pairs
    frames(10);
    EXPECT_EQ(contacts.size(), 1u);
    a->setPosition({600, 600});
    frames(2);
    a->setPosition({100, 100});
    frames(2);
    EXPECT_EQ(contacts.size(), 2u);
}

TEST_F(PhysicsTest, RotatedFallingBoxMeetsTheFloorByItsCorner) {
    // A floor whose top edge is y = 0, like the collecting game's.
    Node* floor = boxNode(501, {384, 0}, {768, 1024}, {768, 1024});
    floor->setAnchorPoint({0.5f, 1});
    // A 100 x 100 box turned 45 degrees reaches 70.7 below its centre.
    Node* item = boxNode(101, {384, 300}, {100, 100}, {100, 100});
    item->setRotation(45);
    item->runAction(MoveBy::create(3, {0, -300}));
    float metAt = -1;
    onContact = [&](PhysicsContact&) { metAt = item->getPositionY(); };
    frames(200);
    ASSERT_EQ(contacts.size(), 1u);
    EXPECT_EQ(contacts[0], std::make_pair(501, 101));
    EXPECT_NEAR(metAt, 70.7, 2.5);
}

TEST_F(PhysicsTest, ScaledParentScalesTheBox) {
    Node* holder = Node::create();
    holder->setScale(1, 2);
    layer->addChild(holder);
    Node* a = boxNode(1, {100, 100}, {50, 50}, {50, 50});
    a->removeFromParentAndCleanup(false);
    holder->addChild(a);  // in world: y 150..250
    boxNode(2, {100, 260}, {40, 40}, {40, 40});
    frames(2);
    EXPECT_EQ(contacts.size(), 1u);
    const auto& c = a->getPhysicsBody()->worldCorners();
    EXPECT_FLOAT_EQ(c[0].y, 150);
    EXPECT_FLOAT_EQ(c[2].y, 250);
}

TEST_F(PhysicsTest, RemovingEitherNodeInsideTheCallIsSafe) {
    boxNode(201, {300, 100}, {100, 100}, {100, 100});
    // Three items reach the basket in the same step; the first call removes the basket.
    for (int i = 0; i < 3; ++i) boxNode(101, {260.0f + 40 * i, 150}, {30, 30}, {30, 30});
    bool removedBasket = false;
    onContact = [&](PhysicsContact& c) {
        for (Node* n : {c.getNodeA(), c.getNodeB()}) {
            if (n && n->getTag() == 201 && !removedBasket) {
                removedBasket = true;
                n->removeFromParent();
            } else if (n && n->getTag() == 101) {
                n->removeFromParent();
            }
        }
    };
    frames(3);
    EXPECT_TRUE(removedBasket);
    EXPECT_EQ(contacts.size(), 1u);  // the other pairs lost their basket before their turn
    EXPECT_EQ(world->getPhysicsWorld()->bodyCount(), 2u);
    frames(3);
    EXPECT_EQ(contacts.size(), 1u);
}

TEST_F(PhysicsTest, ContactTestMasksChooseThePairs) {
    Node* a = boxNode(1, {100, 100}, {100, 100}, {100, 100});
    Node* b = boxNode(2, {150, 150}, {100, 100}, {100, 100});
    a->getPhysicsBody()->setContactTestBitmask(0);
    b->getPhysicsBody()->setContactTestBitmask(0);
    frames(2);
    EXPECT_TRUE(contacts.empty());
    // One side asking is enough.
    b->getPhysicsBody()->setContactTestBitmask(1);
    b->setPosition({800, 800});
    frames(1);
    b->setPosition({150, 150});
    frames(1);
    EXPECT_EQ(contacts.size(), 1u);
    // Nothing is pushed: both stay where they were put.
    EXPECT_EQ(a->getPosition(), Vec2(100, 100));
    EXPECT_EQ(b->getPosition(), Vec2(150, 150));
}

TEST_F(PhysicsTest, ReplacedBodyLeavesTheWorldAndNewWorldsPrintNothing) {
    Node* a = boxNode(1, {100, 100}, {100, 100}, {100, 100});
    frames(1);
    EXPECT_EQ(world->getPhysicsWorld()->bodyCount(), 1u);
    a->setPhysicsBody(PhysicsBody::createEdgeBox({10, 10}));
    frames(1);
    EXPECT_EQ(world->getPhysicsWorld()->bodyCount(), 1u);
    a->setPhysicsBody(nullptr);
    frames(1);
    EXPECT_EQ(world->getPhysicsWorld()->bodyCount(), 0u);

    // The library's banner must not reach standard output.
    std::fflush(stdout);
    char path[] = "/tmp/physics-stdout-XXXXXX";
    int fd = ::mkstemp(path);
    ASSERT_GE(fd, 0);
    int saved = ::dup(1);
    ::dup2(fd, 1);
    { PhysicsWorld w; }
    std::fflush(stdout);
    ::dup2(saved, 1);
    ::close(saved);
    ::close(fd);
    std::ifstream f(path);
    std::stringstream ss;
    ss << f.rdbuf();
    ::unlink(path);
    EXPECT_EQ(ss.str(), "");
}
