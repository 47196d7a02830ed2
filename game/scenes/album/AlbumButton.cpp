/*
 * Puts a button on the given title node that fades to the Album scene; each tap first asks `live`,
 * and an empty `live` counts as yes.
 */
#include "game/kit/PlayScene.h"
#include "game/scenes/album/AlbumButton.h"

#include "engine/action/Action.h"
#include "game/app/GameState.h"
#include "game/kit/SceneFactory.h"
#include "game/kit/SoundCues.h"

namespace game {

namespace {
constexpr engine::Vec2 kAt{80, 960};
constexpr int kZ = 5;  // with the title's buttons, under its gate
constexpr float kFade = 0.5f;
}  // namespace

engine::Button* addAlbumButton(engine::Node& title, std::function<bool()> live) {
    engine::Button* b = engine::Button::create("BTN_Album.png", "BTN_Album.png");
    b->setPosition(kAt);
    b->setScale(1, SCALE_Y);
    title.addChild(b, kZ);
    b->addClickEventListener([live](engine::Button* button) {
        if (live && !live()) return;
        Bridge_Mp3::Tap_Method(1);
        // Off before the change is asked for, so a second tap cannot ask again; a refused change
        // turns it back on.
        button->setTouchEnabled(false);
        pressBounce(button);
        if (!replaceWith("Album", kFade)) button->setTouchEnabled(true);
    });
    return b;
}

}  // namespace game
