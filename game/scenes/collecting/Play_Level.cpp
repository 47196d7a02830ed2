#include "game/scenes/collecting/Play_Level.h"

#include "engine/action/Action.h"
#include "engine/core/Random.h"
#include "engine/scene/Director.h"
#include "engine/scene/Label.h"
#include "game/app/GameState.h"
#include "game/kit/Names.h"
#include "game/kit/SoundCues.h"

namespace game {

STITCHLOFT_REGISTER_SCENE(Play_Level);

namespace {

// The body of each kind: its rectangle from the node's content size, and its offset from the node's centre.
struct BodyShape {
    float widthFactor, heightFactor;
    engine::Vec2 offset;
};
BodyShape bodyShape(int kind) {
    switch (kind) {
        case Play_Level::kFloorBody:
            return {1, 1, {}};
        case Play_Level::kObjectBody:
            return {0.5f, 0.5f, {}};
        case Play_Level::kBasketBody:
            return {1 / 1.5f, 1 / 9.0f, {10, 70}};
        default:
            return {0, 0, {}};
    }
}

constexpr int kItemPictures = 29;
constexpr int kChatCatching = 7;
constexpr float kSpawnInterval = 0.8f;
const char* const kInstruction = "Collect the objects into the basket. \n & \n LET'S PLAY";

}  // namespace

engine::Scene* Play_Level::scene() {
    Play_Level* layer = create();
    if (!layer) return nullptr;
    engine::Scene* s = engine::Scene::createWithPhysics();
    s->setSceneClass("Play_Level");
    s->getPhysicsWorld()->setGravity({0, 0});
    s->getPhysicsWorld()->setDebugDrawMask(engine::PhysicsWorld::DEBUGDRAW_NONE);
    s->addChild(layer);
    return s;
}

bool Play_Level::init() {
    if (!PlayScene::init()) return false;
    // 1. Waiting for the first touch.
    started_ = false;
    holding_ = 0;
    count_ = 0;
    KitSettings k = kitFormFor("Play_Level");
    k.background = "Play_BG_1.png";
    k.contentLayer = false;  // the play area below plays that part
    k.backTarget = "Cloth_Cutting";
    k.nextTarget = "Machine_Set";
    beginKit(k);  // stops the chat voice, records the window size, adds the background
    if (assistOn()) Bridge_Mp3::ITEM_Method(kChatCatching);  // the instruction spoken too
    const float W = winSize_.width;

    // 3. Background (tag 0) with the instruction text on it.
    background_->setTag(0);
    auto* text = engine::Label::createWithTTF(kInstruction, "ARLRDBD.ttf", 50, {}, engine::TextAlign::Center);
    text->setBold(true);
    text->setMaxLineWidth(400);
    text->setTextColor({255, 255, 255, 255});
    text->enableOutline({0, 0, 0, 255}, 3);
    text->setPosition(background_->getContentSize().width / 2, background_->getContentSize().height / 2);
    text->setScaleY(SCALE_Y);
    background_->addChild(text);

    // The play area holds the game's pictures, squeezed by the profile's vertical scale.
    playArea_ = engine::Node::create();
    playArea_->setContentSize({768, 1024});
    playArea_->setAnchorPoint({0.5f, 0});
    playArea_->setPosition(W / 2, 0);
    playArea_->setScaleY(SCALE_Y);
    addChild(playArea_, 0);

    // The floor hangs below the bottom edge, its top edge on y = 0.
    floor_ = engine::Sprite::create("Play_BG_1.png");
    floor_->setAnchorPoint({0.5f, 1});
    floor_->setPosition(W / 2, 0);
    playArea_->addChild(floor_, 0, kFloorTag);
    CREATE_PBODY(kFloorBody, floor_);

    basket_ = engine::Sprite::create("Basket.png");
    basket_->setAnchorPoint({0.5f, 0});
    basket_->setPosition(384, 0);
    playArea_->addChild(basket_, 10, kBasketTag);
    CREATE_PBODY(kBasketBody, basket_);

    // The bar stands upright (a quarter turn counter-clockwise) and fills upwards.
    barFrame_ = engine::Sprite::create("PBar_Back.png");
    barFrame_->setPosition(730, 550);
    barFrame_->setRotation(-90);
    playArea_->addChild(barFrame_, 9);
    bar_ = engine::ProgressBar::create("PBar_Front.png", 0);
    bar_->setPosition(barFrame_->getContentSize().width / 2, barFrame_->getContentSize().height / 2);
    barFrame_->addChild(bar_);

    // 4. Back to the cutting, Next to the machine set-up (untouchable, no pulse until the end).
    addKitButtons();

    // 5. Touches and contacts.
    addTouchListener();
    auto contacts = engine::EventListenerPhysicsContact::create();
    contacts->onContactBegin = [this](engine::PhysicsContact& c) { return onContactBegin(c); };
    engine::Director::instance().getEventDispatcher().addEventListenerWithSceneGraphPriority(contacts, this);
    return true;
}

void Play_Level::CREATE_PBODY(int kind, engine::Node* node) {
    BodyShape shape = bodyShape(kind);
    engine::Size cs = node->getContentSize();
    engine::PhysicsMaterial material{0.1f, 0.5f, 0.5f};
    auto* body = engine::PhysicsBody::createEdgeBox(
        {cs.width * shape.widthFactor, cs.height * shape.heightFactor}, material, 1, shape.offset);
    body->setDynamic(true);
    body->setCategoryBitmask(1);
    body->setCollisionBitmask(0);
    body->setContactTestBitmask(1);
    node->setPhysicsBody(body);
}

void Play_Level::onTouchBegan(engine::Touch* touch, engine::Event*) {
    touchPoint_ = touchPointIn(touch, this);
    if (!started_) {
        // The first touch only starts the game, even on the basket.
        if (background_->getTag() == 0) {
            background_->setTag(1);
            background_->removeAllChildren();
            started_ = true;
            schedule([this](float) { Create_Sticker(); }, kSpawnInterval, "Create_Sticker");
        }
        return;
    }
    // The basket's box is in the play area's coordinates, the point in the layer's (as they are).
    if (holding_ == 0 && basket_->getBoundingBox().containsPoint(touchPoint_)) holding_ = 1;
    // In the assist mode the basket comes to any touch.
    if (assistOn()) {
        holding_ = 1;
        basket_->setPosition(touchPoint_.x, 0);
    }
}

void Play_Level::onTouchMoved(engine::Touch* touch, engine::Event*) {
    touchPoint_ = touchPointIn(touch, this);
    // Sideways only, with no limits at the edges.
    if (started_ && holding_ == 1) basket_->setPosition(touchPoint_.x, 0);
}

void Play_Level::onTouchEnded(engine::Touch* touch, engine::Event*) {
    touchPoint_ = touchPointIn(touch, this);
    if (started_ && holding_ == 1) holding_ = 0;
}

void Play_Level::Create_Sticker() {
    auto& rnd = engine::random();
    const float H = winSize_.height;
    auto* item = engine::Sprite::create(
        numbered("MG_ITEM_%d.png", static_cast<int>(rnd.next32() % kItemPictures) + 1));
    float u = static_cast<float>(rnd.fraction());
    item->setPosition(68 + 632 * u, 2 * H);
    playArea_->addChild(item, 1, kObjectTag);
    CREATE_PBODY(kObjectBody, item);
    float fall = 3 + 2 * static_cast<float>(rnd.fraction());
    float spin = 90 + 270 * static_cast<float>(rnd.fraction());
    item->runAction(
        engine::Sequence::create({engine::MoveBy::create(fall, {0, -2 * H}), engine::RemoveSelf::create()}));
    item->runAction(engine::RotateBy::create(5, spin));
}

void Play_Level::COUNT_METHOD(int count) {
    bar_->setPercent(static_cast<float>(count * 5));
    if (count == kGoal) {
        unscheduleAllCallbacks();
        LEVEL_COMPLETE();
    }
}

void Play_Level::LEVEL_COMPLETE() {
    Complete_Method();
}

bool Play_Level::onContactBegin(engine::PhysicsContact& contact) {
    engine::Node* a = contact.getNodeA();
    engine::Node* b = contact.getNodeB();
    if (!a || !b) return true;
    auto pair = [&](int t1, int t2) -> engine::Node* {
        if (a->getTag() == t1 && b->getTag() == t2) return a;
        if (b->getTag() == t1 && a->getTag() == t2) return b;
        return nullptr;
    };
    if (engine::Node* item = pair(kObjectTag, kBasketTag)) {
        // Caught.
        item->removeFromParent();
        if (count_ > kGoal - 1) return true;
        ++count_;
        Bridge_Mp3::Tap_Method(7);
    } else if (engine::Node* item = pair(kObjectTag, kFloorTag)) {
        // Missed: the count never goes below zero, and once complete nothing changes; in the assist mode a miss
        // takes nothing away.
        item->removeFromParent();
        if (count_ < 1 || count_ > kGoal - 1 || assistOn()) return true;
        --count_;
        Bridge_Mp3::Tap_Method(9);
    } else {
        return true;  // two objects, or the basket and the floor
    }
    COUNT_METHOD(count_);
    return true;
}

}  // namespace game
