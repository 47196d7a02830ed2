/*
 * Shows four on/off switches for grown-ups, two to a row, each tied to a global setting. One table
 * drives them: an entry's index picks the button, its picture and the value it flips. A tap
 * changes the value at once and redraws the switch, then applies the music switch or stores the
 * setting where that is called for.
 */
#include "game/scenes/corner/Parent_Corner.h"

#include <string>

#include "engine/action/Action.h"
#include "engine/audio/Audio.h"
#include "engine/scene/Director.h"
#include "engine/scene/Label.h"
#include "game/app/GameState.h"
#include "game/app/ParentSettings.h"
#include "game/kit/SceneFactory.h"
#include "game/kit/SoundCues.h"

namespace game {

STITCHLOFT_REGISTER_SCENE(Parent_Corner);

namespace {
constexpr float kBoardX = 384, kBoardY = 420;
constexpr float kColumns[2] = {229, 539};
constexpr float kFirstRowY = 640, kRowStep = 330;  // the rows go down the board from the first
constexpr float kWordsBelow = 140;                 // from a toggle's centre to the middle of its words
const engine::Color4B kInk{90, 61, 102, 255};
}  // namespace

// Each entry points at the setting itself, so a flip writes straight to it. buttons_ is filled in
// this order.
const std::vector<Parent_Corner::Toggle>& Parent_Corner::toggles() {
    static const std::vector<Toggle> table = {
        {"Corner_Assist", "Assist mode", &ASSIST_MODE},
        {"Corner_Effects", "Sound effects", &EFFECTS_ON},
        {"Corner_Music", "Music", &TUNE_ON},
        {"Corner_Voices", "Voices", &VOICES_ON},
    };
    return table;
}

bool Parent_Corner::init() {
    if (!PlayScene::init()) return false;
    KitSettings k;
    k.background = "MainBg1.png";
    k.next = NextKind::None;
    k.backTarget = "HelloWorld";
    beginKit(k);

    engine::Sprite* board = engine::Sprite::create("Corner_Board.png");
    board->setPosition(kBoardX, kBoardY);
    contentLayer_->addChild(board, 1);
    engine::Label* title = engine::Label::createWithTTF("Grown-ups' corner", "ARLRDBD.ttf", 54);
    title->setBold(true);
    title->setTextColor({255, 255, 255, 255});
    title->enableOutline(kInk, 4);
    title->setPosition(kBoardX + 40, 920);
    contentLayer_->addChild(title, 2);

    for (std::size_t i = 0; i < toggles().size(); ++i) {
        const Toggle& t = toggles()[i];
        // Even entries go left, odd ones right, and the whole-number division gives the row: entry
        // 3 stands at (539, 310), its words at y = 170.
        const engine::Vec2 at{kColumns[i % 2], kFirstRowY - kRowStep * static_cast<float>(i / 2)};
        engine::Button* b = engine::Button::create("", "");
        b->setPosition(at);
        contentLayer_->addChild(b, 2);
        b->addClickEventListener([this, i](engine::Button*) { flip(i); });
        addItemButton(b);
        // Has to come before showToggle, which looks the button up in buttons_ and gives it its
        // first picture.
        buttons_.push_back(b);
        showToggle(i);
        engine::Label* words = engine::Label::createWithTTF(t.words, "ARLRDBD.ttf", 36);
        words->setTextColor(kInk);
        words->setPosition(at.x, at.y - kWordsBelow);
        contentLayer_->addChild(words, 2);
    }
    addKitButtons();
    return true;
}

void Parent_Corner::showToggle(std::size_t index) {
    const Toggle& t = toggles()[index];
    // 1 shows the first picture and any other value the second.
    const std::string pic = std::string(t.picture) + (*t.value == 1 ? "_1.png" : "_2.png");
    buttons_[index]->loadTextures(pic, pic);
}

void Parent_Corner::flip(std::size_t index) {
    const Toggle& t = toggles()[index];
    *t.value = *t.value == 1 ? 0 : 1;
    showToggle(index);
    engine::Button* b = buttons_[index];
    // A quick second tap would otherwise start its bounce from a half-shrunk button.
    b->stopAllActions();
    b->setScale(1);
    b->runAction(engine::Sequence::create({engine::ScaleTo::create(0.1f, 0.9f), engine::ScaleTo::create(0.1f, 1)}));
    Bridge_Mp3::Tap_Method(1);
    if (t.value == &TUNE_ON) applyMusicSwitch();
    // A value that has no ParentSetting is changed but not stored here.
    if (const ParentSetting* s = parentSettingFor(t.value)) keepParentSetting(engine::Director::instance().store(), *s);
}

}  // namespace game
