/*
 * Builds a scene where touches place, drag and throw away sticker sprites, while two buttons step
 * it forward and back. A category button fills a scrolling thumbnail list, a thumbnail sets the
 * kind, and a later touch on a free spot makes the sticker through takeTouch and Create_Sticker.
 * Touch handling hangs on three shared members: stickerTouches_, stickerChosen_ and
 * selectedSticker_, an index into stickers_. A step change locks the pressed button, moves tools
 * on or off the screen and schedules Back_Method to unlock it. Stickers, dustbin and customer are
 * children of showNode_, so touch points are converted to its coordinates before they are compared
 * or used.
 */
#include "game/scenes/dressup/DressUp.h"

#include <array>

#include "engine/action/Action.h"
#include "engine/core/Random.h"
#include "engine/physics/Physics.h"
#include "engine/scene/Director.h"
#include "engine/scene/Label.h"
#include "game/app/GameState.h"
#include "game/kit/Names.h"
#include "game/kit/PlayScene.h"
#include "game/kit/SceneFactory.h"
#include "game/kit/SoundCues.h"
#include "game/scenes/album/PhotoCamera.h"
#include "game/scenes/customer/CustomerFigure.h"
#include "game/scenes/customer/SpeechBubble.h"

namespace game {

STITCHLOFT_REGISTER_SCENE(DressUp);

namespace {

using engine::Vec2;

// Both numbers count from 1, so category 2 and kind 5 give STKR_2_5.png. Callers holding a
// zero-based index add 1 first.
std::string stickerPicture(int category, int kind) {
    return numbered("STKR_%d_%d.png", category, kind);
}

// The sticker categories: how many stickers each has and the scale a placed one grows to.
struct StickerCategory {
    // Also the highest kind the category has, which is how onTouchBegan checks a kind left over
    // from another category.
    int thumbnails;
    float placedScale;
};
// In the order of the category buttons: entry 0 is category 1, shown by button 0.
constexpr std::array<StickerCategory, 4> kCategories{{{16, 0.6f}, {11, 0.4f}, {21, 1.0f}, {13, 0.6f}}};
constexpr int kThumbPitch = 120;  // list height = thumbnails x pitch
// Takes a category from 1 to 4 and does no range check of its own; a category of 0 would wrap to a
// huge index.
const StickerCategory& categoryOf(int category) {
    return kCategories[static_cast<std::size_t>(category - 1)];
}

// Rest positions of the category buttons in the category bar; the open one sticks out to x = 20.
constexpr std::array<Vec2, 4> kCategoryPositions{{{0, 420}, {0, 290}, {0, 160}, {0, 30}}};
// Only x changes for the open button; its y stays the rest position's, so the buttons keep their
// spacing.
constexpr float kOpenCategoryX = 20;

// The thumbnail panel and its scrolling list.
constexpr Vec2 kPanelAt{768, 450};
// With rows 120 apart, a view 500 high shows a little over four thumbnails at a time.
constexpr engine::Size kThumbListSize{110, 500};
constexpr float kThumbRollIn = 2.0f;

// The dustbin on the show node; the lid tips back while a dragged sticker is over it.
constexpr Vec2 kDustbinAt{80, 20};
// In the dustbin's own coordinates, since the lid is its child, whereas kDustbinAt is in the show
// node's.
constexpr Vec2 kLidAt{65, 110};
constexpr float kLidOpen = -20;

constexpr Vec2 kCategoryBarAt{0, 550};
constexpr float kBackgroundButtonDown = 280;  // below the top edge
constexpr int kBackgroundCount = 3;

// Her speech bubbles, in the chat layer and pointing at her head (see say): the welcome, mirrored, and the
// thank-you that removes itself after 4 s.
constexpr int kBubbleZ = 10;
// Neither look carries a useful position: say works it out when the bubble is shown.
const BubbleLook kWelcome{
    "Make My Dress More Beautifull, Can you help me..!", 30, true, kTailTip, {}, -25, 0};
const BubbleLook kThanks{"Thank you...!!!", 40, false, kTailTip, {}, 25, 4.0f};
constexpr Vec2 kHeartsAt{300, 600};

// The farewell: the shop behind her, the doors sliding together after 2 s, the thank-you after 2 s.
constexpr float kFarewellZoomFrom = 0.7f, kFarewellZoomY = 400, kFarewellZoomTime = 2.0f;
// The slide is 250 because the doors' inner edges start at x = 634 and x = 134: both arrive at 384
// and meet there.
constexpr float kDoorsWait = 2.0f, kDoorsSlide = 250, kDoorsTime = 1.0f;
constexpr float kHeartsWait = 2.0f;

// Back_Method after a step change, by the step left: 1 s, and 2 s when the farewell starts.
constexpr float kUnlockAfter = 1.0f, kUnlockAfterFarewell = 2.0f;

constexpr int kChatWelcome = 5;

// A picture's press: down to 0.9 and back over 0.2 s each.
void pressPulse(engine::Node* node) {
    node->runAction(
        engine::Sequence::create({engine::ScaleTo::create(0.2f, 0.9f), engine::ScaleTo::create(0.2f, 1.0f)}));
}

}  // namespace

engine::Scene* DressUp::scene() {
    return create();
}
DressUp* DressUp::create() {
    return createInstance<DressUp>();
}

// The order matters: say needs the chat layer and the customer holder in place, addPhotoCamera is
// handed the finished nodes, and setStep writes to both Back and Next.
bool DressUp::init() {
    if (!engine::Scene::init()) return false;
    setSceneClass("DressUp");

    stopLeftoverVoices();
    Bridge_Mp3::ITEM_Method(kChatWelcome);

    stickerTouches_ = true;
    // Touches are allowed from the start but place nothing until a thumbnail has been picked.
    stickerChosen_ = false;
    selectedSticker_ = kNoSticker;
    stickerCategory_ = 1;
    stickerKind_ = 1;

    winSize_ = engine::Director::instance().getWinSize();
    const float W = winSize_.width, H = winSize_.height;
    categoryPositions_.assign(kCategoryPositions.begin(), kCategoryPositions.end());

    background_ = engine::Sprite::create("DU_BG_1.png");
    background_->setPosition(W / 2, H / 2);
    // The tag holds the number of the backdrop shown; onBackgroundClicked counts on from it.
    background_->setTag(1);
    addChild(background_, 0);

    showNode_ = engine::Node::create();
    showNode_->setContentSize({768, 1024});
    // Anchored at the middle of the bottom edge, so the farewell's scaling grows the picture
    // upwards and to both sides from the floor.
    showNode_->setAnchorPoint({0.5f, 0});
    showNode_->setPosition(W / 2, 0);
    addChild(showNode_, 0);

    customerHolder_ = engine::Node::create();
    customerHolder_->setContentSize({200, 800});
    customerHolder_->setAnchorPoint({0.5f, 0});
    customerHolder_->setPosition(384, 100);
    customerHolder_->setScale(1, SCALE_Y);
    showNode_->addChild(customerHolder_, 0);
    CREATE_CHAR(customerHolder_);

    dustbin_ = engine::Sprite::create("Dustbin_1.png");
    dustbin_->setAnchorPoint({0.5f, 0});
    dustbin_->setPosition(kDustbinAt);
    dustbin_->setScale(1, SCALE_Y);
    showNode_->addChild(dustbin_, 0);
    const engine::Size ds = dustbin_->getContentSize();
    engine::Sprite* front = engine::Sprite::create("Dustbin_2.png");
    front->setPosition(ds.width / 2, ds.height / 2);
    dustbin_->addChild(front, 0);
    dustbinLid_ = engine::Sprite::create("Dustbin_3.png");
    // Anchored at its lower left corner, which makes that corner the hinge when onTouchMoved
    // rotates the lid.
    dustbinLid_->setAnchorPoint({0, 0});
    dustbinLid_->setPosition(kLidAt);
    dustbin_->addChild(dustbinLid_, 3);

    categoryBar_ = engine::Node::create();
    categoryBar_->setContentSize({120, 480});
    categoryBar_->setAnchorPoint({0, 0.5f});
    categoryBar_->setPosition(kCategoryBarAt);
    categoryBar_->setScale(1, SCALE_Y);
    addChild(categoryBar_, 5);

    thumbPanel_ = engine::Sprite::create("Side_Panel_1.png");
    thumbPanel_->setAnchorPoint({1, 0.5f});
    // Stays out of sight until THUMB_SHOW fills it and moves it to kPanelAt.
    thumbPanel_->setPosition(engine::kParked);
    thumbPanel_->setScale(1, SCALE_Y);
    addChild(thumbPanel_, 5);

    for (int i = 0; i < 4; ++i) {
        const std::string pic = numbered("STKR_BTN_%d.png", i + 1);
        engine::Button* b = engine::Button::create(pic, pic);
        // At x = 0 this anchor leaves 30 percent of the picture left of the bar's edge. Moving the
        // open button to x = 20 therefore makes it stick out further.
        b->setAnchorPoint({0.3f, 0.5f});
        b->setPosition(categoryPositions_[static_cast<std::size_t>(i)]);
        categoryBar_->addChild(b, 0);
        categoryButtons_.push_back(b);
    }

    chatLayer_ = engine::Layer::create();
    chatLayer_->setPosition(0, 0);
    chatLayer_->setScale(1, SCALE_Y);
    addChild(chatLayer_, 10);
    say(kWelcome);

    backButton_ = makeButton("BTN_Back.png", {60, H - 160}, 9);
    nextButton_ = makeButton("BTN_Next.png", {W - 60, H - 160}, 9);
    // Its centre starts 60 beyond the right edge; step 2 brings it to W - 60, and the other steps
    // send it back.
    backgroundButton_ = makeButton("BG_BTN.png", {W + 60, H - kBackgroundButtonDown}, 9);
    addPhotoCamera(*this, backgroundButton_,
                   {backButton_, nextButton_, backgroundButton_, categoryBar_, thumbPanel_, dustbin_, chatLayer_});
    setStep(1);

    for (int i = 0; i < 4; ++i)
        categoryButtons_[static_cast<std::size_t>(i)]->addClickEventListener(
            [this, i](engine::Button*) { onCategoryClicked(i); });
    backButton_->addClickEventListener([this](engine::Button*) { onBackClicked(); });
    nextButton_->addClickEventListener([this](engine::Button*) { onNextClicked(); });
    backgroundButton_->addClickEventListener([this](engine::Button*) { onBackgroundClicked(); });
    if (assistOn()) buttonPulse(nextButton_);  // the way on is always plain in the assist mode

    auto listener = engine::EventListenerTouchOneByOne::create();
    // Touches are not swallowed, so this scene-wide listener does not keep them from other
    // listeners.
    listener->setSwallowTouches(false);
    listener->onTouchBegan = [this](engine::Touch* t, engine::Event*) { return onTouchBegan(t); };
    listener->onTouchMoved = [this](engine::Touch* t, engine::Event*) { onTouchMoved(t); };
    listener->onTouchEnded = [this](engine::Touch* t, engine::Event*) { onTouchEnded(t); };
    engine::Director::instance().getEventDispatcher().addEventListenerWithSceneGraphPriority(listener, this);
    return true;
}

// Gives both button states the same picture and adds the button straight to the scene, so the
// position is in scene coordinates.
engine::Button* DressUp::makeButton(const std::string& picture, Vec2 at, int z) {
    engine::Button* b = engine::Button::create(picture, picture);
    b->setPosition(at);
    b->setScale(1, SCALE_Y);
    addChild(b, z);
    return b;
}

void DressUp::CREATE_CHAR(engine::Node* holder) {
    // The game:: is needed: without it the name would find this one-argument member, which hides
    // the free function, and the call would not compile.
    game::CREATE_CHAR(holder, CharOptions{.shoes = true, .wear = CharWear::Dress});
}

// Both tags must change together: step() reads only Next's, and both click handlers decide by
// step().
void DressUp::setStep(int step) {
    backButton_->setTag(step);
    nextButton_->setTag(step);
}

// Runs after each delayed step change, whichever button caused it. It allows sticker touches in
// steps 2 and 3 as well; there stickerChosen_, cleared on leaving step 1, is what stops new
// stickers.
void DressUp::Back_Method(float) {
    stickerTouches_ = true;
    nextButton_->setTouchEnabled(true);
    backButton_->setTouchEnabled(true);
    if (assistOn()) buttonPulse(nextButton_);  // Next, and the farewell's arrow
}

// --- the three steps

void DressUp::onNextClicked() {
    const float W = winSize_.width, H = winSize_.height;
    // Next stays locked until Back_Method runs, so a second tap cannot skip a step during the
    // change.
    nextButton_->setTouchEnabled(false);
    switch (step()) {
        case 1:  // decoration done: put the sticker tools away, bring the background button
            chatLayer_->removeAllChildren();
            setStep(2);
            Bridge_Mp3::Tap_Method(2);
            stickerTouches_ = false;
            // Must be cleared here: Back_Method allows touches again after 1 s, and a choice still
            // set would let the player place stickers on the backdrop step. After coming back to
            // step 1 a thumbnail has to be picked again.
            stickerChosen_ = false;
            categoryBar_->setPosition(engine::kParked);
            thumbPanel_->setPosition(engine::kParked);
            dustbin_->setPosition(engine::kParked);
            // Pulls in the button that was sticking out, since its thumbnail panel is now away and
            // the bar may come back later.
            for (std::size_t i = 0; i < categoryButtons_.size(); ++i)
                categoryButtons_[i]->setPosition(categoryPositions_[i]);
            backgroundButton_->setPosition(W - 60, H - kBackgroundButtonDown);
            scheduleOnce([this](float dt) { Back_Method(dt); }, kUnlockAfter, "Back_Method");
            break;
        case 2:  // backdrop chosen: the farewell
            setStep(3);
            Bridge_Mp3::Tap_Method(2);
            nextButton_->loadTextures("BTN_Right.png", "BTN_Right.png");
            backgroundButton_->setPosition(W + 60, H - kBackgroundButtonDown);
            // Starts the picture at 0.7 size and 400 up, then brings it to the floor at full size
            // in 2 s, which looks like a walk towards the player.
            showNode_->setScale(kFarewellZoomFrom);
            showNode_->setPosition(W / 2, kFarewellZoomY);
            showNode_->runAction(engine::Spawn::create({engine::MoveTo::create(kFarewellZoomTime, {W / 2, 0}),
                                                        engine::ScaleTo::create(kFarewellZoomTime, 1.0f)}));
            OUT_CREATE(background_);
            // The 2 s match the zoom, so Next comes back as she arrives.
            scheduleOnce([this](float dt) { Back_Method(dt); }, kUnlockAfterFarewell, "Back_Method");
            break;
        case 3:  // the next customer comes in
            replaceWith("Char_Come", 0.5f);
            break;
        default:
            break;
    }
}

void DressUp::onBackClicked() {
    const float W = winSize_.width, H = winSize_.height;
    Bridge_Mp3::Tap_Method(1);
    pressBounce(backButton_);
    backButton_->setTouchEnabled(false);
    switch (step()) {
        case 1:
            // Until the sewing machine exists the scene stays, and Back works again.
            if (!replaceWith("Machine_Screen", 0.5f)) backButton_->setTouchEnabled(true);
            break;
        // The bar and the dustbin return, but the thumbnail panel stays parked until a category is
        // tapped. Stickers are children of the show node, so the decoration made so far is kept.
        case 2:
            setStep(1);
            dustbin_->setPosition(kDustbinAt);
            categoryBar_->setPosition(kCategoryBarAt);
            backgroundButton_->setPosition(W + 60, H - kBackgroundButtonDown);
            scheduleOnce([this](float dt) { Back_Method(dt); }, kUnlockAfter, "Back_Method");
            break;
        case 3:
            setStep(2);
            nextButton_->loadTextures("BTN_Next.png", "BTN_Next.png");
            backgroundButton_->setPosition(W - 60, H - kBackgroundButtonDown);
            // Drops the farewell scenery. The chosen backdrop is the parent's own texture,
            // untouched by OUT_CREATE, so it shows again.
            background_->removeAllChildren();
            // The zoom has to stop before the reset, or a running one would go on overwriting the
            // scale and position set below.
            showNode_->stopAllActions();
            showNode_->setScale(1);
            showNode_->setPosition(W / 2, 0);
            scheduleOnce([this](float dt) { Back_Method(dt); }, kUnlockAfter, "Back_Method");
            break;
        default:
            break;
    }
}

void DressUp::onBackgroundClicked() {
    Bridge_Mp3::Tap_Method(1);
    pressBounce(backgroundButton_);
    int n = background_->getTag();
    if (n > kBackgroundCount) return;
    n = n + 1;
    // Wraps round after the last picture: tag 3 becomes 4 and then 1, so taps show 1, 2, 3, 1.
    if (n == kBackgroundCount + 1) n = 1;
    background_->setTag(n);
    background_->setTexture(numbered("DU_BG_%d.png", n));
}

// Everything added here hangs under the background, which lets onBackClicked clear it with a
// single removeAllChildren. The three pictures share one z and draw in the order added; the doors
// at z 1 come in front.
void DressUp::OUT_CREATE(engine::Node* background) {
    const engine::Size bs = background->getContentSize();
    const Vec2 centre{bs.width / 2, bs.height / 2};
    const float H = winSize_.height;
    for (const char* pic : {"Play_BG_7.png", "Play_BG_8.png"}) {
        engine::Sprite* s = engine::Sprite::create(pic);
        s->setPosition(centre);
        background->addChild(s);
    }
    engine::Sprite* backdrop = engine::Sprite::create("DU_BG_1.png");
    backdrop->setAnchorPoint({0.5f, 0.18f});
    backdrop->setPosition(centre);
    background->addChild(backdrop);

    engine::Sprite* doorA = engine::Sprite::create("Door_1.png");
    // Each door is anchored by the edge that leads its slide, the left one here and the right one
    // for the mirrored door. That way their positions are the very edges that meet at x = 384.
    doorA->setAnchorPoint({0, 1});
    doorA->setPosition(634, H);
    background->addChild(doorA, 1);
    engine::Sprite* doorB = engine::Sprite::create("Door_1.png");
    doorB->setFlippedX(true);
    doorB->setAnchorPoint({1, 1});
    doorB->setPosition(134, H);
    background->addChild(doorB, 1);
    doorA->runAction(engine::Sequence::create(
        {engine::DelayTime::create(kDoorsWait), engine::MoveBy::create(kDoorsTime, {-kDoorsSlide, 0})}));
    doorB->runAction(engine::Sequence::create(
        {engine::DelayTime::create(kDoorsWait), engine::MoveBy::create(kDoorsTime, {kDoorsSlide, 0})}));

    // The wait equals both the zoom time and the doors' wait, so she thanks the player about when
    // she has arrived and the doors begin to move.
    runAction(engine::Sequence::create({engine::DelayTime::create(kHeartsWait),
                                        engine::CallFunc::create([this] { Heart_Part(showNode_); })}));
}

// With the sound off only the spoken line is left out; the bubble and the hearts still appear.
// STORE_FACE decides between the two voices.
void DressUp::Heart_Part(engine::Node*) {
    say(kThanks);
    if (MUSIC == 1) speakLine(isKindB(STORE_FACE) ? "Vocal_B1.mp3" : "Vocal_G1.mp3");
    engine::Node* hearts = makeParticles("Heart_Part.plist");
    hearts->setPosition(kHeartsAt);
    chatLayer_->addChild(hearts, 100);
}

// Works on a copy because the looks are shared constants. The point goes from the customer holder
// through world coordinates into the chat layer, so the show node's current scale and position are
// counted in. It is worked out once: a bubble does not follow her if she moves later.
void DressUp::say(const BubbleLook& look) {
    BubbleLook placed = look;
    placed.position = chatLayer_->convertToNodeSpace(customerHolder_->convertToWorldSpace(kCustomerSpeaks));
    chatLayer_->addChild(makeSpeechBubble(placed), kBubbleZ);
}

// --- stickers

void DressUp::onCategoryClicked(int i) {
    Bridge_Mp3::Effect_Method(2);
    engine::Button* button = categoryButtons_[static_cast<std::size_t>(i)];
    pressPulse(button);
    // Has to be set before THUMB_SHOW, which takes the count from its argument but the pictures
    // from this member. The kind and the choice are kept: with kind 5 picked in category 1,
    // opening category 2 makes the next sticker STKR_2_5.png.
    stickerCategory_ = i + 1;
    for (std::size_t k = 0; k < categoryButtons_.size(); ++k)
        categoryButtons_[k]->setPosition(categoryPositions_[k]);
    button->setPosition(kOpenCategoryX, categoryPositions_[static_cast<std::size_t>(i)].y);
    THUMB_SHOW(i);
}

// Rebuilds the list from nothing on each call. The button vector is emptied along with the panel,
// as its pointers belong to the list being removed. Any bubble still showing goes too.
void DressUp::THUMB_SHOW(int i) {
    thumbPositions_.clear();
    thumbButtons_.clear();
    chatLayer_->removeAllChildren();
    thumbPanel_->removeAllChildren();
    thumbPanel_->setPosition(kPanelAt);

    const StickerCategory& cat = categoryOf(i + 1);
    thumbCount_ = cat.thumbnails;
    // For category 2 this is 11 x 120 = 1320. As y grows upwards, the first thumbnail sits at
    // 1260, near the top, and the last at 60.
    thumbListHeight_ = cat.thumbnails * kThumbPitch;
    for (int j = 0; j < thumbCount_; ++j)
        thumbPositions_.push_back({55, static_cast<float>(thumbListHeight_ - 60 - kThumbPitch * j)});

    const engine::Size ps = thumbPanel_->getContentSize();
    thumbList_ = engine::ScrollView::create();
    thumbList_->setDirection(engine::ScrollDirection::Vertical);
    thumbList_->setContentSize(kThumbListSize);
    thumbList_->setAnchorPoint({0.5f, 0.5f});
    thumbList_->setPosition(ps.width / 2, ps.height / 2);
    thumbList_->setTouchEnabled(true);
    thumbList_->setScrollBarEnabled(false);
    thumbList_->setInnerContainerSize({kThumbListSize.width, static_cast<float>(thumbListHeight_)});
    thumbPanel_->addChild(thumbList_);
    // Jumps to the bottom and then rolls up to the first thumbnail in 2 s, so the player sees the
    // whole list pass. The inner size must be set before this, as the percentages refer to it.
    thumbList_->jumpToPercentVertical(100);
    thumbList_->scrollToPercentVertical(0, kThumbRollIn, false);
    if (assistOn()) addPageArrows(thumbList_, thumbPanel_, {ps.width / 2, ps.height + 28}, {ps.width / 2, -28}, 0.55f, 1);

    for (int j = 0; j < thumbCount_; ++j) {
        const std::string pic = stickerPicture(stickerCategory_, j + 1);
        engine::Button* b = engine::Button::create(pic, pic);
        b->setPosition(thumbPositions_[static_cast<std::size_t>(j)]);
        thumbList_->addChild(b);
        b->addClickEventListener([this, j](engine::Button*) { onThumbClicked(j); });
        thumbButtons_.push_back(b);
    }
}

void DressUp::onThumbClicked(int j) {
    Bridge_Mp3::Effect_Method(3 + engine::random().below(4));
    pressPulse(thumbButtons_[static_cast<std::size_t>(j)]);
    // From now on a touch on a free spot places this kind, again and again, until another is
    // picked or step 1 is left.
    stickerChosen_ = true;
    stickerKind_ = j + 1;
}

// Keeps two versions of one touch: the scene point for Create_Sticker, and the show node point for
// hit tests and dragging.
Vec2 DressUp::takeTouch(const engine::Touch* touch) {
    touchPoint_ = convertToNodeSpace(touch->getLocation());
    return showNode_->convertToNodeSpace(touch->getLocation());
}

// The bounding box is in the parent's coordinates, so the point must be in the show node's. A
// parked dustbin has its box at the parking place.
bool DressUp::overDustbin(Vec2 showPoint) const {
    return dustbin_->getBoundingBox().containsPoint(showPoint);
}

// A touch picks up a sticker under it, or else makes a new one. It returns true in each case,
// since the moves and the end of a touch are delivered only if its beginning was accepted.
bool DressUp::onTouchBegan(engine::Touch* touch) {
    const Vec2 p = takeTouch(touch);
    if (!stickerTouches_ || !stickerChosen_) return true;
    for (std::size_t i = 0; i < stickers_.size(); ++i) {
        if (stickers_[i]->getBoundingBox().containsPoint(p)) {
            selectedSticker_ = static_cast<int>(i);
            return true;
        }
    }
    // A touch on the dustbin makes nothing, so a sticker cannot be born where letting go would
    // throw it away.
    if (overDustbin(p)) return true;
    // A kind kept from a larger category names no sticker here: nothing until a thumbnail is picked.
    if (stickerKind_ > categoryOf(stickerCategory_).thumbnails) return true;
    Create_Sticker();
    return true;
}

// Relies on takeTouch having stored the point. The sticker grows from 0 to its category's scale in
// 0.2 s, and as it is selected at once, the same touch can go on to drag it.
void DressUp::Create_Sticker() {
    engine::Sprite* sticker = engine::Sprite::create(stickerPicture(stickerCategory_, stickerKind_));
    stickers_.push_back(sticker);
    sticker->setPosition(showNode_->convertToNodeSpace(convertToWorldSpace(touchPoint_)));
    sticker->setScale(0);
    showNode_->addChild(sticker, 1);
    selectedSticker_ = static_cast<int>(stickers_.size()) - 1;
    sticker->runAction(engine::ScaleTo::create(0.2f, categoryOf(stickerCategory_).placedScale));
}

void DressUp::onTouchMoved(engine::Touch* touch) {
    const Vec2 p = takeTouch(touch);
    if (!stickerTouches_ || !stickerChosen_ || selectedSticker_ == kNoSticker) return;
    engine::Sprite* sticker = stickers_[static_cast<std::size_t>(selectedSticker_)];
    sticker->setPosition(p);
    // Reordered at z 1, it draws after the other stickers: the dragged one is in front.
    sticker->setLocalZOrder(1);
    // Checked at each move, so the lid also closes when the sticker is dragged away again.
    dustbinLid_->setRotation(overDustbin(p) ? kLidOpen : 0);
}

void DressUp::onTouchEnded(engine::Touch* touch) {
    const Vec2 p = takeTouch(touch);
    if (!stickerTouches_ || !stickerChosen_ || selectedSticker_ == kNoSticker) return;
    // A sticker thrown away is parked, not removed: it keeps its place in stickers_, so the
    // indices of the others stay valid.
    if (overDustbin(p)) stickers_[static_cast<std::size_t>(selectedSticker_)]->setPosition(engine::kParked);
    // The last move may have left the lid open.
    dustbinLid_->setRotation(0);
    selectedSticker_ = kNoSticker;
}

}  // namespace game
