/*
 * Builds a title layer whose pieces drop in and then repeat a three-part dance, with buttons that
 * start the game, switch the sound or open a gate. A gated button goes through openGate, which
 * notes the purpose and locks the title; the gate answers through two callbacks, CHECK_Right to
 * act on the purpose and gateClosed to unlock. Whether a gate is open is kept in gate_, which is
 * null otherwise, and buttonsLive_ tells the same to the album button. The dance runs on timers:
 * Title_Act_Start leads to Title_Act_Schedule, which repeats Title_Act_1, and that sets off
 * Title_Act_2 and Title_Act_3 in turn.
 */
#include "game/kit/PlayScene.h"
#include "game/scenes/front/HelloWorld.h"

#include <cstdio>

#include "engine/action/Action.h"
#include "engine/audio/Audio.h"
#include "engine/scene/Director.h"
#include "game/app/GameState.h"
#include "game/bridge/AdCall_Jni.h"
#include "game/kit/Names.h"
#include "game/kit/SceneFactory.h"
#include "game/kit/SoundCues.h"
#include "game/scenes/album/AlbumButton.h"

namespace game {

using engine::Vec2;

STITCHLOFT_REGISTER_SCENE(HelloWorld);

// The class is a layer, so it needs a scene made around it, unlike a class that is a scene itself.
engine::Scene* HelloWorld::scene() {
    return makeLayerScene<HelloWorld>("HelloWorld");
}

HelloWorld* HelloWorld::create() {
    return createInstance<HelloWorld>();
}

bool HelloWorld::init() {
    if (!engine::Layer::init()) return false;
    auto& d = engine::Director::instance();
    auto& audio = d.audio();
    if (MUSIC == 1) {
        audio.playBackgroundMusic("BG_S11.mp3", true);
        applyMusicSwitch();
    }
    auto keys = engine::EventListenerKeyboard::create();
    keys->onKeyReleased = [this](engine::KeyCode k, engine::Event* e) { onKeyReleased(k, e); };
    d.getEventDispatcher().addEventListenerWithSceneGraphPriority(keys, this);
    stopLeftoverVoices();

    winSize_ = d.getWinSize();
    const float w = winSize_.width;
    buttonsLive_ = true;
    // Resting places inside the title holder. The pieces start 1024 above them, and hopPieceOne
    // uses the first as its landing point.
    homes_[0] = {200, 180};
    homes_[1] = {200, 80};
    homes_[2] = {200, 0};

    background_ = engine::Sprite::create("MainBg1.png");
    background_->setPosition(w / 2, winSize_.height / 2);
    addChild(background_, 0);
    titleHolder_ = engine::Sprite::create();
    titleHolder_->setContentSize({400, 200});
    titleHolder_->setPosition(480, 700);
    titleHolder_->setScale(1, SCALE_Y);
    addChild(titleHolder_, 5);
    for (int i = 0; i < 3; ++i) {
        pieces_[i] = engine::Sprite::create(numbered("Main_Title_%d.png", i + 1));
        pieces_[i]->setAnchorPoint({0.5f, 0});
        pieces_[i]->setPosition(homes_[i] + Vec2{0, 1024});
        titleHolder_->addChild(pieces_[i]);
    }
    // At z 10 the gate lies above the title's buttons, which are at z 5.
    gateLayer_ = engine::Layer::create();
    addChild(gateLayer_, 10);

    auto button = [this](const char* pic, Vec2 at) {
        engine::Button* b = engine::Button::create(pic, pic);
        b->setPosition(at);
        b->setScale(1, SCALE_Y);
        addChild(b, 5);
        return b;
    };
    playButton_ = button("BTN_Play.png", {w - 210, 450});
    // One round takes 1 + 0.5 + 1 = 2.5 s and ends at the scale the button was given, so the
    // endless repeat does not drift.
    playButton_->runAction(engine::RepeatForever::create(engine::Sequence::create({
        engine::DelayTime::create(1.0f),
        engine::EaseBounceIn::create(engine::ScaleTo::create(0.5f, 1.1f, SCALE_Y + 0.1f)),
        engine::EaseBounceOut::create(engine::ScaleTo::create(1.0f, 1.0f, SCALE_Y)),
    })));
    soundButton_ = button(MUSIC == 1 ? "BTN_Sound_1.png" : "BTN_Sound_2.png", {80, 60});
    rateButton_ = button("BTN_Star.png", {w - 80, 60});
    moreButton_ = button("BTN_More.png", {w - 210, 60});
    // The album button is not in the list of setTitleButtonsTouchable, so it is given
    // buttonsLive() to ask instead.
    addAlbumButton(*this, [this] { return buttonsLive(); });
    cornerButton_ = button("BTN_Corner.png", {w - 80, winSize_.height - 64});  // the parent's corner

    playButton_->addClickEventListener([](engine::Button* b) {
        Bridge_Mp3::Tap_Method(2);
        // Locked at once, so a second tap cannot ask for another scene change while the first is
        // under way.
        b->setTouchEnabled(false);
        pressBounce(b);
        // Until the customer arrival exists the title stays, ready for another tap.
        if (!replaceWith("Char_Come", 1.0f)) b->setTouchEnabled(true);
    });
    soundButton_->addClickEventListener([this](engine::Button* b) {
        Bridge_Mp3::Tap_Method(1);
        pressBounce(b);
        // The switch itself comes 0.2 s after the tap, under a key of its own.
        scheduleOnce([this](float) { sound_method(); }, 0.2f, "sound_method");
    });
    rateButton_->addClickEventListener([this](engine::Button* b) { openGate(b, 1); });
    moreButton_->addClickEventListener([this](engine::Button* b) { openGate(b, 2); });
    cornerButton_->addClickEventListener([this](engine::Button* b) { openGate(b, 3); });

    if (MUSIC == 1)
        audio.resumeBackgroundMusic();
    else
        audio.pauseBackgroundMusic();

    auto touches = engine::EventListenerTouchOneByOne::create();
    touches->onTouchBegan = [this](engine::Touch* t, engine::Event* e) {
        onTouchBegan(t, e);
        return true;
    };
    touches->onTouchMoved = [this](engine::Touch* t, engine::Event*) {
        convertToNodeSpace(t->getLocation());
    };
    touches->onTouchEnded = [this](engine::Touch* t, engine::Event*) {
        convertToNodeSpace(t->getLocation());
    };
    d.getEventDispatcher().addEventListenerWithSceneGraphPriority(touches, this);

    Title_Act_Start();
    return true;
}

void HelloWorld::setTitleButtonsTouchable(bool on) {
    for (engine::Button* b : {playButton_, soundButton_, rateButton_, moreButton_, cornerButton_})
        b->setTouchEnabled(on);
}

// The purpose is stored before the gate opens because CHECK_Right, called later by the gate, has
// nothing else to tell it which button was pressed. The buttons stay locked until gateClosed.
void HelloWorld::openGate(engine::Button* from, int purpose) {
    Bridge_Mp3::Tap_Method(1);
    pressBounce(from);
    gatePurpose_ = purpose;
    buttonsLive_ = false;
    setTitleButtonsTouchable(false);
    CREATE_CHECK(from);
}

// Flips the global MUSIC, which other scenes read too: the dress-up's spoken thank-you depends on
// it. Music is paused rather than stopped, so it can go on from where it was. The picture changes
// along with the value.
void HelloWorld::sound_method() {
    auto& audio = engine::Director::instance().audio();
    if (MUSIC == 1) {
        MUSIC = 0;
        audio.pauseBackgroundMusic();
        soundButton_->loadTextures("BTN_Sound_2.png", "BTN_Sound_2.png");
    } else {
        MUSIC = 1;
        audio.resumeBackgroundMusic();
        soundButton_->loadTextures("BTN_Sound_1.png", "BTN_Sound_1.png");
    }
}

void HelloWorld::onKeyReleased(engine::KeyCode key, engine::Event*) {
    if (key == engine::KeyCode::Back) AdCall_Jni::BackButtonClicked();
}

// Passes on the touch's location as it came, not converted to this layer's coordinates. With no
// gate open nothing happens.
void HelloWorld::onTouchBegan(engine::Touch* touch, engine::Event*) {
    convertToNodeSpace(touch->getLocation());
    if (gate_) gate_->closeIfOutside(touch->getLocation());
}

// --- the parental gate

void HelloWorld::CREATE_CHECK(engine::Button* button) {
    // The title's own touch listener hands the gate its touches, after the title's buttons have had theirs.
    gate_ = ParentalGate::open(gateLayer_, button->getPosition(),
                               {[this] { CHECK_Right(); }, [this](bool) { gateClosed(); }}, false);
}

// Acts on the purpose left by openGate: 1 rate, 2 more games, 3 the parent's corner. The value is
// not cleared afterwards, as each opening sets it anew.
void HelloWorld::CHECK_Right() {
    if (gatePurpose_ == 2) AdCall_Jni::MoreGame();
    if (gatePurpose_ == 1) AdCall_Jni::RateGame();
    if (gatePurpose_ == 3) replaceWith("Parent_Corner", 0.5f);
}

// Only asks the gate to close; clearing gate_ and unlocking the buttons is left to gateClosed.
void HelloWorld::CHECK_Remove() {
    if (gate_) gate_->close();
}

// Undoes openGate. If gate_ were not cleared, onTouchBegan would go on handing touches to a closed
// gate.
void HelloWorld::gateClosed() {
    gate_ = nullptr;
    buttonsLive_ = true;
    setTitleButtonsTouchable(true);
}

const std::vector<int>& HelloWorld::digitOrder() const {
    // The function returns a reference, so the empty answer must outlive the call; a static vector
    // does, a local one would not. gateKeys does the same.
    static const std::vector<int> none;
    return gate_ ? gate_->digitOrder() : none;
}

const std::vector<engine::Button*>& HelloWorld::gateKeys() const {
    static const std::vector<engine::Button*> none;
    return gate_ ? gate_->keys() : none;
}

// --- title animation

void HelloWorld::Title_Act_Start() {
    // Each fall lasts 1 s, so the pieces land at 2.0, 2.2 and 2.4 s. The dance begins at 2.0 s
    // with piece one, which has just landed.
    const float delays[3] = {1.0f, 1.2f, 1.4f};
    for (int i = 0; i < 3; ++i)
        pieces_[i]->runAction(engine::Sequence::create(
            {engine::DelayTime::create(delays[i]),
             engine::EaseBackOut::create(engine::MoveBy::create(1.0f, {0, -1024}))}));
    titleHolder_->runAction(engine::Sequence::create(
        {engine::DelayTime::create(4.0f), engine::EaseBounceInOut::create(engine::Sequence::create(
                                              {engine::ScaleTo::create(0.5f, 1.1f, SCALE_Y + 0.1f),
                                               engine::ScaleTo::create(0.5f, 1.0f, SCALE_Y)}))}));
    scheduleOnce([this](float) { Title_Act_Schedule(); }, 2.0f, "Title_Act_Schedule");
}

// Jumps to the fixed resting place, not by a distance, so many hops in a row leave the piece
// exactly at home.
void HelloWorld::hopPieceOne() {
    pieces_[0]->runAction(engine::Sequence::create(
        {engine::DelayTime::create(0.1f), engine::JumpTo::create(0.5f, homes_[0], 20, 1)}));
}

// Plays the first round directly, because the repeating timer first fires after 3 s. A round is
// the hop at 0 s, the wiggle at 1 s and the pulse from 2 to 3 s, so the next starts as it ends.
void HelloWorld::Title_Act_Schedule() {
    hopPieceOne();
    scheduleOnce([this](float) { Title_Act_2(); }, 1.0f, "Title_Act_2");
    schedule([this](float) { Title_Act_1(); }, 3.0f, "Title_Act_1");
}

void HelloWorld::Title_Act_1() {
    hopPieceOne();
    scheduleOnce([this](float) { Title_Act_2(); }, 1.0f, "Title_Act_2");
}

// Five swings of 0.2 s and 0.1 s to come upright make 1.1 s. The pulse begins after 1.0 s, and the
// short overlap does no harm, as one turns the piece and the other scales its holder.
void HelloWorld::Title_Act_2() {
    pieces_[1]->runAction(engine::Sequence::create(
        {engine::Repeat::create(engine::Sequence::create(
                                    {engine::RotateTo::create(0.1f, -5), engine::RotateTo::create(0.1f, 5)}),
                                5),
         engine::RotateTo::create(0.1f, 0)}));
    scheduleOnce([this](float) { Title_Act_3(); }, 1.0f, "Title_Act_3");
}

// Ends at the scale init gave the holder, so each round starts from the same size.
void HelloWorld::Title_Act_3() {
    titleHolder_->runAction(engine::Sequence::create(
        {engine::ScaleTo::create(0.5f, 1.1f, SCALE_Y + 0.1f), engine::ScaleTo::create(0.5f, 1.0f, SCALE_Y)}));
}

}  // namespace game
