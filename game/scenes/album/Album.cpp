/*
 * Shows the stored photos as a scrolling wall of framed thumbnails and opens a tapped one large,
 * with buttons to remove or share it. The list is read once in init(), which then builds either
 * the empty picture or the wall; from there photos are known by their index in that list. Each
 * frame update() keeps only the rows near the view alive. showPhoto() puts a viewer node over the
 * wall and remembers the index, which closePhoto(), removeShown() and shareShown() rely on.
 * leaving_ is set once a scene change is under way and blocks another one.
 */
#include "game/kit/PlayScene.h"
#include "game/scenes/album/Album.h"

#include <algorithm>
#include <cmath>

#include "engine/action/Action.h"
#include "engine/core/Log.h"
#include "engine/scene/Director.h"
#include "game/app/GameState.h"
#include "game/kit/Assist.h"
#include "game/kit/SceneFactory.h"
#include "game/kit/SoundCues.h"
#include "game/scenes/album/PhotoGate.h"

namespace game {

STITCHLOFT_REGISTER_SCENE(Album);

namespace {

using engine::Vec2;

constexpr float kFade = 0.5f;  // as between play scenes
constexpr float kWallTop = 230;  // the wall's view ends this far below the top, under the Back button
constexpr float kColumnX[Album::kColumns] = {140, 384, 628};
constexpr float kFrameAbove = 186;  // a frame's centre above its row's shelf
constexpr float kTopMargin = 10;
// The spare row above and below lets a row be built before it scrolls into sight.
constexpr int kRowsAround = 1;  // rows made beyond those in view, each way
// A thumbnail in its frame: the frame's window, inside its white border.
constexpr float kThumbInFrame = 192;
constexpr int kViewerZ = 20;
constexpr float kGrow = 0.35f, kShrink = 0.25f;
constexpr float kShownScale = 0.78f;
constexpr float kBorder = 18;  // the full-screen photo's white border, in its own pixels
constexpr Vec2 kRemoveAt{-80, 60}, kShareAt{-210, 60};  // from the bottom-right corner

// The wall's rows for `photos` photos, the last one maybe not full.
int rowCount(std::size_t photos) {
    // Rounds up: with three columns, 7 photos give (7 + 2) / 3 = 3 rows, and 0 photos give 0.
    return static_cast<int>((photos + Album::kColumns - 1) / Album::kColumns);
}

// The scale that makes a full-size photo as small as its thumbnail in a frame.
float inFrameScale(const engine::Node* photo) {
    // The lower bound of 1 avoids dividing by zero when the picture has no size.
    return kThumbInFrame / std::max(1.0f, photo->getContentSize().width);
}

engine::Button* roundButton(engine::Node* parent, const char* picture, Vec2 at, int z) {
    engine::Button* b = engine::Button::create(picture, picture);
    b->setPosition(at);
    b->setScale(1, SCALE_Y);
    parent->addChild(b, z);
    return b;
}

}  // namespace

engine::Scene* Album::scene() {
    return makeLayerScene<Album>("Album");
}

Album* Album::create() {
    return createInstance<Album>();
}

bool Album::init() {
    if (!engine::Layer::init()) return false;
    auto& d = engine::Director::instance();
    winSize_ = d.getWinSize();
    const float W = winSize_.width, H = winSize_.height;

    engine::Sprite* background = engine::Sprite::create("Album_BG.png");
    background->setPosition(W / 2, H / 2);
    addChild(background, 0);

    // Without a store the list stays empty, so the empty picture is shown.
    if (PhotoStore* store = photoStore()) photos_ = store->list();
    if (photos_.empty())
        buildEmpty();
    else
        buildWall();

    backButton_ = roundButton(this, "BTN_Back.png", {60, H - 160}, 9);
    backButton_->addClickEventListener([this](engine::Button*) { leave(); });
    auto keys = engine::EventListenerKeyboard::create();
    keys->onKeyReleased = [this](engine::KeyCode k, engine::Event*) {
        if (k == engine::KeyCode::Back) leave();
    };
    d.getEventDispatcher().addEventListenerWithSceneGraphPriority(keys, this);
    return true;
}

void Album::buildEmpty() {
    engine::Sprite* empty = engine::Sprite::create("Album_Empty.png");
    empty->setPosition(winSize_.width / 2, winSize_.height / 2 - 40);
    empty->setScale(1, SCALE_Y);
    addChild(empty, 1);
    // a slow breath, so the picture looks alive
    empty->runAction(engine::RepeatForever::create(engine::Sequence::create(
        {engine::ScaleTo::create(1.2f, 1.04f, SCALE_Y * 1.04f), engine::ScaleTo::create(1.2f, 1.0f, SCALE_Y)})));
}

void Album::buildWall() {
    const float W = winSize_.width, viewHeight = winSize_.height - kWallTop;
    const int rows = rowCount(photos_.size());
    wall_ = engine::ScrollView::create();
    wall_->setDirection(engine::ScrollDirection::Vertical);
    wall_->setContentSize({W, viewHeight});
    wall_->setAnchorPoint({0, 0});
    wall_->setPosition(0, 0);
    wall_->setScrollBarEnabled(false);
    // In the assist mode a tap that slides a little still opens the photo, as on the dress strip.
    if (assistOn()) wall_->setDragThreshold(kAssistTapSlop);
    // Never smaller than the view, so a wall with few rows still fills it and its rows hang from
    // the top.
    wall_->setInnerContainerSize({W, std::max(viewHeight, kTopMargin + rows * kRowPitch)});
    addChild(wall_, 1);
    wall_->jumpToTop();
    // Builds the first rows at once instead of a frame later. It has to follow jumpToTop(),
    // because the rows are chosen from the container's offset.
    update(0);
    scheduleUpdate();
}

engine::Node* Album::makeRow(int row) {
    const float innerHeight = wall_->getInnerContainerSize().height;
    engine::Node* node = engine::Node::create();
    // Heights count from the bottom of the container, so row 0 gets the highest position and each
    // further row sits one pitch lower.
    node->setPosition(0, innerHeight - kTopMargin - (row + 1) * kRowPitch + 20);
    engine::Sprite* shelf = engine::Sprite::create("Album_Shelf.png");
    shelf->setPosition(winSize_.width / 2, 0);
    node->addChild(shelf, 0);
    for (int c = 0; c < kColumns; ++c) {
        // With three columns, row 2 and column 1 give photo 7.
        const std::size_t i = static_cast<std::size_t>(row * kColumns + c);
        if (i >= photos_.size()) break;
        engine::Button* frame = engine::Button::create("Photo_Frame.png", "Photo_Frame.png");
        frame->setPosition(kColumnX[c], kFrameAbove);
        const engine::Size fs = frame->getContentSize();
        engine::Sprite* thumb = engine::Sprite::createFromFile(photos_[i].thumbnail);
        const engine::Size ts = thumb->getContentSize();
        thumb->setPosition(fs.width / 2, fs.height / 2 + 4);
        // Fits the thumbnail to the frame window by width; one without a size keeps its scale, as
        // the division would fail.
        if (ts.width > 0) thumb->setScale(kThumbInFrame / ts.width);
        frame->addChild(thumb);
        frame->setTag(static_cast<int>(i));
        frame->addClickEventListener([this, i](engine::Button*) { showPhoto(i); });
        node->addChild(frame, 1);
    }
    wall_->addChild(node);
    return node;
}

void Album::update(float) {
    if (!wall_) return;
    // The rows in view: the container's offset says how far down the wall the view has come.
    const float innerHeight = wall_->getInnerContainerSize().height;
    const float viewHeight = wall_->getContentSize().height;
    // 0 at the top of the wall, growing downwards. With a view of 794 and a container of 2000, the
    // container's y runs from -1206 (result 0) to 0 at the bottom (result 1206).
    const float fromTop = innerHeight - viewHeight + wall_->getInnerContainer()->getPositionY();
    const int rows = rowCount(photos_.size());
    // At the very top the value is -10 before dividing. floor() makes that row -1, the spare row
    // makes it -2, and max() brings it back to 0.
    const int first = std::max(0, static_cast<int>(std::floor((fromTop - kTopMargin) / kRowPitch)) - kRowsAround);
    const int last =
        std::min(rows - 1, static_cast<int>(std::floor((fromTop + viewHeight - kTopMargin) / kRowPitch)) + kRowsAround);
    // A row's node and its entry go together, so rows_ holds no pointer to a row that has left the
    // wall, and frameOnCanvas() can trust what it finds.
    for (auto it = rows_.begin(); it != rows_.end();) {
        if (it->first < first || it->first > last) {
            it->second->removeFromParent();
            it = rows_.erase(it);
        } else {
            ++it;
        }
    }
    for (int r = first; r <= last; ++r)
        if (!rows_.count(r)) rows_[r] = makeRow(r);
}

Vec2 Album::frameOnCanvas(std::size_t i) const {
    const int row = static_cast<int>(i) / kColumns;
    auto it = rows_.find(row);
    // A row that is not built at the moment has no frame to point at, so the middle of the window
    // stands in.
    if (it == rows_.end()) return {winSize_.width / 2, winSize_.height / 2};
    // The 4 matches the thumbnail's offset inside its frame in makeRow(), so the large photo
    // starts and ends exactly over the thumbnail.
    return it->second->convertToWorldSpace({kColumnX[i % kColumns], kFrameAbove + 4});
}

void Album::showPhoto(std::size_t i) {
    // One viewer at a time, and none once the scene is changing.
    if (viewer_ || leaving_ || i >= photos_.size()) return;
    Bridge_Mp3::Tap_Method(1);
    const float W = winSize_.width, H = winSize_.height;
    shownIndex_ = i;
    viewer_ = engine::Node::create();
    viewer_->setContentSize(winSize_);
    addChild(viewer_, kViewerZ);
    // the view takes every touch below its own buttons
    auto touches = engine::EventListenerTouchOneByOne::create();
    // Without swallowing, touches beside the photo would go on to the wall underneath and scroll
    // it or open another photo.
    touches->setSwallowTouches(true);
    touches->onTouchBegan = [](engine::Touch*, engine::Event*) { return true; };
    engine::Director::instance().getEventDispatcher().addEventListenerWithSceneGraphPriority(touches, viewer_);

    engine::Sprite* backdrop = engine::Sprite::create("Popup_BG.png");
    backdrop->setPosition(W / 2, H / 2);
    backdrop->setOpacity(0);
    backdrop->runAction(engine::FadeIn::create(kGrow));
    viewer_->addChild(backdrop, 0);

    // It grows out of its frame to most of the screen.
    shown_ = engine::Sprite::createFromFile(photos_[i].file);
    shown_->setPosition(frameOnCanvas(i));
    // Starts at thumbnail size, so the photo seems to come out of the frame.
    shown_->setScale(inFrameScale(shown_));
    viewer_->addChild(shown_, 1);
    // a white border round it, as a print has
    engine::Sprite* border = engine::Sprite::create("Photo_Flash.png");
    const engine::Size ss = shown_->getContentSize(), bs = border->getContentSize();
    border->setPosition(ss.width / 2, ss.height / 2);
    // The border is a child of the photo, so it is sized in the photo's own pixels and grows and
    // shrinks with it: a photo 768 wide gets a border of 768 + 36 = 804. Its z of -1 puts it
    // behind the photo, leaving just the rim visible.
    if (bs.width > 0 && bs.height > 0) border->setScale((ss.width + 2 * kBorder) / bs.width, (ss.height + 2 * kBorder) / bs.height);
    shown_->addChild(border, -1);
    shown_->runAction(engine::Spawn::create(
        {engine::EaseBackOut::create(engine::MoveTo::create(kGrow, {W / 2, H / 2 + 30})),
         engine::EaseBackOut::create(engine::ScaleTo::create(kGrow, kShownScale, kShownScale * SCALE_Y))}));

    engine::Button* back = roundButton(viewer_, "BTN_Back.png", {60, H - 160}, 2);
    back->addClickEventListener([this](engine::Button*) { closePhoto(); });
    engine::Button* remove = roundButton(viewer_, "BTN_Remove.png", {W + kRemoveAt.x, kRemoveAt.y}, 2);
    remove->addClickEventListener([this](engine::Button* b) {
        Bridge_Mp3::Tap_Method(1);
        PhotoGate::open(viewer_, b->getPosition(), PhotoGate::Hooks::onceClosed([this] { removeShown(); }));
    });
    PhotoStore* store = photoStore();
    // The share button exists only when the store is able to share.
    if (store && store->canShare()) {
        engine::Button* share = roundButton(viewer_, "BTN_Share.png", {W + kShareAt.x, kShareAt.y}, 2);
        share->addClickEventListener([this](engine::Button* b) {
            Bridge_Mp3::Tap_Method(1);
            PhotoGate::open(viewer_, b->getPosition(),
                            PhotoGate::Hooks::onceClosed([this] { shareShown(); }));
        });
    }
}

void Album::closePhoto() {
    if (!viewer_) return;
    Bridge_Mp3::Tap_Method(1);
    engine::Node* viewer = viewer_;
    // Cleared before the animation, so a second close does nothing and another photo can be opened
    // while this one shrinks. The local pointer carries the old view through to its removal.
    viewer_ = nullptr;
    // Back into its frame, then the view goes.
    shown_->stopAllActions();
    // Aims at where the frame is now, and inFrameScale() depends on the unscaled size, so closing
    // in the middle of growing still ends at thumbnail size.
    shown_->runAction(engine::Spawn::create({engine::MoveTo::create(kShrink, frameOnCanvas(shownIndex_)),
                                             engine::ScaleTo::create(kShrink, inFrameScale(shown_))}));
    shown_ = nullptr;
    // The view stays on screen for another 0.25 s; without this its listener would keep taking the
    // touches meant for the wall.
    engine::Director::instance().getEventDispatcher().removeEventListenersForTarget(viewer);
    // The delay equals the shrink time, so the view goes just as the photo reaches its frame.
    viewer->runAction(engine::Sequence::create({engine::DelayTime::create(kShrink), engine::RemoveSelf::create()}));
}

void Album::removeShown() {
    PhotoStore* store = photoStore();
    if (!store || shownIndex_ >= photos_.size()) return;
    // The store answers with the reason for a failure, or an empty text on success. A failure is
    // only logged, and the album is reloaded either way.
    if (std::string why = store->remove(photos_[shownIndex_]); !why.empty())
        engine::log(engine::LogLevel::Warning, "photos: " + why);
    // The album again as the store has it now.
    if (!leaving_) {
        leaving_ = true;
        // Builds a new scene rather than dropping one entry, because the frames' callbacks hold
        // indexes that would shift.
        replaceWith("Album", kFade);
    }
}

void Album::shareShown() {
    if (PhotoStore* store = photoStore(); store && shownIndex_ < photos_.size()) store->share(photos_[shownIndex_]);
}

void Album::leave() {
    if (leaving_) return;
    // Set before anything else, so a further tap or Back key during the fade is ignored.
    leaving_ = true;
    Bridge_Mp3::Tap_Method(1);
    pressBounce(backButton_);
    backButton_->setTouchEnabled(false);
    // False means the scene could not be made and this one stays, so the button must work again.
    // While a gate holds the change the result is true and the button stays off.
    if (!replaceWith("HelloWorld", kFade)) {
        leaving_ = false;
        backButton_->setTouchEnabled(true);
    }
}

}  // namespace game
