/*
 * Lets the player choose a dress from a scrolling strip, with the chosen one shown in a frame.
 * takeDress stores the choice in STORE_WEAR, counted from 1, and changes the preview. The tag of
 * the Next button doubles as the scene's state: it is kNotTaken until the first thumbnail is taken
 * or the frame is touched, and firstTake then changes it, so Complete_Method runs once. STORE_FACE
 * decides in init how many dresses are offered.
 */
#include "game/scenes/order/Dress_Select.h"

#include <cmath>
#include <string>

#include "engine/action/Action.h"
#include "engine/core/Random.h"
#include "game/app/GameState.h"
#include "game/kit/Names.h"
#include "game/kit/SceneFactory.h"
#include "game/kit/SoundCues.h"

namespace game {

STITCHLOFT_REGISTER_SCENE(Dress_Select);

namespace {

using engine::Vec2;

// Pictures of dress n (from 1): its thumbnail and its picture in the frame.
constexpr const char* kThumbPicture = "CC_In_%d.png";
constexpr const char* kPreviewPicture = "DC_Cloth_Cut_%d_1.png";

// The dresses offered, by kind.
constexpr int kDressesB = 10, kDressesG = 19;

// The strip: thumbnails every 150 along a 768 x 200 window at the bottom, gliding in from its right end.
constexpr float kThumbSpacing = 150, kThumbFirstX = 50, kThumbY = 100;
constexpr engine::Size kStripSize{768, 200};
constexpr float kGlideTime = 2.0f;

// The frame in the middle and the dress inside it.
constexpr Vec2 kFrameAnchor{0.5f, 0.45f};
constexpr float kPreviewScale = 0.8f;

// A taken thumbnail bounces: 0.9 and back, 0.2 s each way.
constexpr float kBounceScale = 0.9f, kBounceTime = 0.2f;

// The dress choice's chat voice when it opens.
constexpr int kChatDressChoice = 3;

}  // namespace

engine::Scene* Dress_Select::scene() {
    return makeLayerScene<Dress_Select>("Dress_Select");
}
Dress_Select* Dress_Select::create() {
    return createInstance<Dress_Select>();
}

int Dress_Select::dressCount(int face) {
    // Faces 1, 3 and 5 get ten dresses; any other value, even an unexpected one, gets nineteen.
    return face == 1 || face == 3 || face == 5 ? kDressesB : kDressesG;
}

bool Dress_Select::init() {
    if (!PlayScene::init()) return false;

    KitSettings kit = kitFormFor("Dress_Select");
    kit.background = "Play_BG_5.png";
    kit.contentLayer = false;
    kit.backTarget = "Char_Come";
    kit.nextTarget = "Dress_Size";
    beginKit(kit);
    Bridge_Mp3::ITEM_Method(kChatDressChoice);

    const float W = winSize_.width, H = winSize_.height;
    dressCount_ = dressCount(STORE_FACE);
    // Index 0 lies at x 50 and index 18, the last of nineteen, at 2750. These are positions inside
    // the scrolled area, not on the screen.
    for (int i = 0; i < dressCount_; ++i)
        thumbPositions_.push_back({kThumbFirstX + kThumbSpacing * i, kThumbY});

    frame_ = engine::Sprite::create("DST_Frame.png");
    frame_->setAnchorPoint(kFrameAnchor);
    frame_->setPosition(W / 2, H / 2);
    frame_->setScale(1, SCALE_Y);
    addChild(frame_, 0);

    // Before any pick the frame shows the dress already in STORE_WEAR, which is why a touch on the
    // frame can accept it as it is.
    preview_ = engine::Sprite::create(numbered(kPreviewPicture, STORE_WEAR));
    const engine::Size fs = frame_->getContentSize();
    preview_->setPosition(fs.width / 2, fs.height / 2);
    preview_->setScale(kPreviewScale);
    frame_->addChild(preview_);

    // A sprite without a picture, used as a sized holder. The vertical canvas scale is applied
    // here once and covers the strip inside it, whose own coordinates stay plain.
    stripHolder_ = engine::Sprite::create();
    stripHolder_->setContentSize(kStripSize);
    stripHolder_->setAnchorPoint({0.5f, 0});
    stripHolder_->setPosition(W / 2, 0);
    stripHolder_->setScale(1, SCALE_Y);
    addChild(stripHolder_, 5);

    strip_ = engine::ScrollView::create();
    strip_->setContentSize(kStripSize);
    strip_->setAnchorPoint({0.5f, 0.5f});
    strip_->setPosition(kStripSize.width / 2, kStripSize.height / 2);
    strip_->setDirection(engine::ScrollDirection::Horizontal);
    strip_->setTouchEnabled(true);
    strip_->setScrollBarEnabled(false);
    // Ten dresses make 1500 and nineteen 2850, both wider than the 768 window, so there is always
    // something to scroll. The size has to be set before the jump below, as the percentages refer
    // to it.
    strip_->setInnerContainerSize({kThumbSpacing * dressCount_, kStripSize.height});
    stripHolder_->addChild(strip_);
    // The jump to the right end gives the following scroll its distance; the strip then glides
    // back to the first dress in 2 s.
    strip_->jumpToPercentHorizontal(100);
    strip_->scrollToPercentHorizontal(0, kGlideTime, false);

    for (int i = 0; i < dressCount_; ++i) {
        const std::string thumb = numbered(kThumbPicture, i + 1);
        engine::Button* b = engine::Button::create(thumb, thumb);
        b->setPosition(thumbPositions_[i]);
        strip_->addChild(b);
        // The index is captured by value, so each button keeps its own dress after the loop has
        // moved on.
        b->addClickEventListener([this, i](engine::Button*) { takeDress(i); });
        dressButtons_.push_back(b);
    }

    if (assistOn()) {
        // Page arrows at the strip's ends, and a hint hand for when nothing is picked.
        addPageArrows(strip_, stripHolder_, {40, kStripSize.height - 10}, {kStripSize.width - 40, kStripSize.height - 10},
                      0.6f, 1);
        addHintHand(this);
    }
    addKitButtons();
    // Has to follow addKitButtons and precede any touch, because firstTake and onTouchBegan read
    // this tag.
    nextButton_->setTag(kNotTaken);
    SCALE_START(nextButton_);
    addTouchListener();
    return true;
}

void Dress_Select::takeDress(int i) {
    // The lowest two bits give 0 to 3, so the sound number is one of 3 to 6; bits 10, for example,
    // give 5.
    Bridge_Mp3::Effect_Method(static_cast<int>(engine::random().next32() & 3u) + 3);
    dressButtons_[i]->runAction(engine::Sequence::create(
        {engine::ScaleTo::create(kBounceTime, kBounceScale), engine::ScaleTo::create(kBounceTime, 1.0f)}));
    // The pictures are numbered from 1, so the button at index 0 stores 1. The preview below is
    // loaded from the stored number and the two agree.
    STORE_WEAR = i + 1;
    preview_->setTexture(numbered(kPreviewPicture, STORE_WEAR));
    CLEAN_PART(preview_);
    firstTake();
}

void Dress_Select::firstTake() {
    // Later picks still change the dress but stop here, which keeps the completion to a single
    // run.
    if (nextButton_->getTag() != kNotTaken) return;
    nextButton_->setTag(kTaken);
    Complete_Method();
}

// The particles become a child of the node and are placed in its own coordinates, so they sit at
// its centre and follow its scale. Level 100 keeps them above its other children.
void Dress_Select::CLEAN_PART(engine::Node* node) {
    engine::Node* p = makeParticles("Clear_Part.plist");
    const engine::Size s = node->getContentSize();
    p->setPosition(s.width / 2, s.height / 2);
    node->addChild(p, 100);
}

void Dress_Select::onTouchBegan(engine::Touch* touch, engine::Event*) {
    touchPoint_ = touchPointIn(touch, this);
    // A touch on the frame accepts the dress shown without changing STORE_WEAR. Once something has
    // been taken, the frame no longer reacts.
    if (!frame_->getBoundingBox().containsPoint(touchPoint_) || nextButton_->getTag() != kNotTaken) return;
    CLEAN_PART(preview_);
    firstTake();
}

void Dress_Select::onTouchMoved(engine::Touch* touch, engine::Event*) {
    touchPoint_ = touchPointIn(touch, this);
}

void Dress_Select::onTouchEnded(engine::Touch* touch, engine::Event*) {
    touchPoint_ = touchPointIn(touch, this);
}

// The strip and the dress buttons belong to this class, so they are switched here on top of what
// the base class does. TOUCH_ENABLE must cover the same set, or some would stay dead.
void Dress_Select::TOUCH_DISABLE() {
    PlayScene::TOUCH_DISABLE();
    strip_->setTouchEnabled(false);
    for (engine::Button* b : dressButtons_) b->setTouchEnabled(false);
}

void Dress_Select::TOUCH_ENABLE() {
    PlayScene::TOUCH_ENABLE();
    strip_->setTouchEnabled(true);
    for (engine::Button* b : dressButtons_) b->setTouchEnabled(true);
}

// --- the assist mode: with nothing picked, the hand taps the dress in the middle of the strip

bool Dress_Select::Assist_Idle_Hint() {
    if (nextButton_->getTag() != kNotTaken) return true;  // Next pulses already
    const float middle = winSize_.width / 2;
    engine::Button* best = nullptr;
    for (engine::Button* b : dressButtons_) {
        const engine::Rect r = b->getWorldBoundingBox();
        // Compares distances from the screen's middle in world coordinates, so the current scroll
        // counts. On a 768 canvas with the strip at its start, the centres 350 and 500 are 34 and
        // 116 away from 384 and the third dress wins. On a tie the earlier one stays.
        if (!best || std::fabs(r.midX() - middle) < std::fabs(best->getWorldBoundingBox().midX() - middle)) best = b;
    }
    if (best) Point_Scale_Start({best->getWorldBoundingBox().midX(), best->getWorldBoundingBox().midY()});
    return true;
}

}  // namespace game
