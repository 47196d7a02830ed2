/*
 * Draws the scene to an image when the camera button is pressed, hands it to the photo store and
 * shows the outcome. One reason string steers the press: it stays empty when the photo was kept,
 * which starts the sliding copy, and otherwise holds why not, which is logged and starts the
 * shake. A small helper node moves the button along with its neighbour on each update. The flash
 * and the sliding copy remove their own sprites at the end, so nothing here has to track them.
 */
#include "game/kit/PlayScene.h"
#include "game/scenes/album/PhotoCamera.h"

#include "engine/action/Action.h"
#include "engine/core/Log.h"
#include "engine/scene/Director.h"
#include "engine/scene/Sprite.h"
#include "game/app/GameState.h"
#include "game/bridge/PhotoStore.h"
#include "game/kit/SoundCues.h"

namespace game {

namespace {

using engine::Vec2;

// Beside the backdrop button, to its left.
constexpr Vec2 kBeside{-120, 0};
constexpr int kCameraZ = 9;
constexpr int kFlashZ = 1000;  // over everything, the bubbles too
constexpr float kFlashTime = 0.35f;
// The kept photo: framed, it shrinks into the bottom-right corner, rests, then slides out to the right.
constexpr float kThumbScale = 0.55f, kCornerScale = 0.45f;
constexpr Vec2 kCornerOffset{-90, 150};  // from the bottom-right corner
constexpr float kToCorner = 0.4f, kRest = 0.8f, kAway = 0.4f;
constexpr float kShakeAngle = 8, kShakeStep = 0.06f;
constexpr int kShakes = 3;

// The camera's place: beside its neighbour while that is on the canvas, else parked with it.
class CameraFollow : public engine::Node {
  public:
    using engine::Node::init;
    bool init(engine::Button* camera, engine::Node* beside) {
        camera_ = camera;
        beside_ = beside;
        return true;
    }
    void update(float) override { place(); }
    void place() {
        const engine::Size win = engine::Director::instance().getWinSize();
        const Vec2 at = beside_->getPosition();
        // Tests the neighbour's position, edges included, and not its whole picture. With the
        // neighbour at (700, 100) on a 768 by 1024 canvas the camera stands at (580, 100); with it
        // at x = 900 the camera is parked.
        const bool onCanvas = at.x >= 0 && at.x <= win.width && at.y >= 0 && at.y <= win.height;
        camera_->setPosition(onCanvas ? at + kBeside : engine::kParked);
    }

  private:
    engine::Button* camera_ = nullptr;
    engine::Node* beside_ = nullptr;
};

void flash(engine::Scene& scene) {
    const engine::Size win = engine::Director::instance().getWinSize();
    engine::Sprite* white = engine::Sprite::create("Photo_Flash.png");
    const engine::Size s = white->getContentSize();
    white->setPosition(win.width / 2, win.height / 2);
    // Each axis gets its own factor, so the picture covers the canvas whatever its shape: 64 by 64
    // on 768 by 1024 gives 12 and 16. An empty picture keeps its scale, as there is nothing to
    // divide by.
    if (s.width > 0 && s.height > 0) white->setScale(win.width / s.width, win.height / s.height);
    scene.addChild(white, kFlashZ);
    white->runAction(engine::Sequence::create(
        {engine::FadeOut::create(kFlashTime), engine::RemoveSelf::create()}));
}

// The framed copy of the kept photo, from the middle of the screen into the corner and away.
void slideKept(engine::Scene& scene, const Photo& photo) {
    const engine::Size win = engine::Director::instance().getWinSize();
    engine::Sprite* frame = engine::Sprite::create("Photo_Frame.png");
    const engine::Size fs = frame->getContentSize();
    engine::Sprite* picture = engine::Sprite::createFromFile(photo.thumbnail);
    const engine::Size ps = picture->getContentSize();
    picture->setPosition(fs.width / 2, fs.height / 2 + 4);
    // the thumbnail fills the frame's window whatever size the store made it
    if (ps.width > 0) picture->setScale((fs.width - 36) / ps.width);
    frame->addChild(picture);
    frame->setPosition(win.width / 2, win.height / 2);
    frame->setScale(kThumbScale);
    scene.addChild(frame, kFlashZ - 1);
    // On a canvas 768 wide this is (678, 150); the last move adds half the width, 384, and ends at
    // x = 1062, past the right edge.
    const Vec2 corner{win.width + kCornerOffset.x, kCornerOffset.y};
    frame->runAction(engine::Sequence::create(
        {engine::Spawn::create({engine::EaseBackOut::create(engine::MoveTo::create(kToCorner, corner)),
                                engine::ScaleTo::create(kToCorner, kCornerScale)}),
         engine::DelayTime::create(kRest), engine::MoveBy::create(kAway, {win.width / 2, 0}),
         engine::RemoveSelf::create()}));
}

void shake(engine::Node* camera) {
    // Ends an earlier shake so that two never turn the camera at once. The angles are absolute, so
    // one cut short at 8 degrees leaves no tilt behind: the new one still ends upright at 0, after
    // seven steps or 0.42 s.
    camera->stopActionByTag(1);
    std::vector<engine::FiniteTimeAction*> steps;
    for (int i = 0; i < kShakes; ++i) {
        steps.push_back(engine::RotateTo::create(kShakeStep, -kShakeAngle));
        steps.push_back(engine::RotateTo::create(kShakeStep, kShakeAngle));
    }
    steps.push_back(engine::RotateTo::create(kShakeStep, 0));
    engine::Action* a = engine::Sequence::create(steps);
    a->setTag(1);
    camera->runAction(a);
}

}  // namespace

bool photographScene(engine::Scene& scene, const std::vector<engine::Node*>& hidden, engine::PixelImage& out,
                     std::string& error) {
    // Hidden only while drawn off screen, between frames: no frame ever shows them gone.
    std::vector<engine::Node*> shown;
    // Null entries are skipped. Nodes already invisible are not noted either, so showing the noted
    // ones again cannot reveal something that was hidden before the photo.
    for (engine::Node* n : hidden)
        if (n && n->isVisible()) {
            n->setVisible(false);
            shown.push_back(n);
        }
    const bool ok = engine::Director::instance().renderToImage(scene, out, error);
    for (engine::Node* n : shown) n->setVisible(true);
    return ok;
}

engine::Button* addPhotoCamera(engine::Scene& scene, engine::Node* beside, std::vector<engine::Node*> hidden) {
    engine::Button* camera = engine::Button::create("BTN_Camera.png", "BTN_Camera.png");
    camera->setScale(1, SCALE_Y);
    scene.addChild(camera, kCameraZ);
    // Added before the press listener copies the list, or the camera would be in its own photos.
    hidden.push_back(camera);
    auto* follow = engine::createNode<CameraFollow>(camera, beside);
    scene.addChild(follow);
    // Placed at once, so the camera does not wait for the first update to reach its spot.
    follow->place();
    follow->scheduleUpdate();

    engine::Scene* owner = &scene;
    camera->addClickEventListener([owner, camera, hidden](engine::Button*) {
        playCue("Shutter.mp3");
        pressBounce(camera);
        engine::PixelImage image;
        std::string why;
        Photo kept;
        if (photographScene(*owner, hidden, image, why)) {
            PhotoStore* store = photoStore();
            why = store ? store->keep(image, {STORE_WEAR}, &kept) : "there is nowhere to keep photos";
        }
        flash(*owner);
        if (why.empty()) {
            slideKept(*owner, kept);
        } else {
            engine::log(engine::LogLevel::Warning, "photos: the photo was not kept: " + why);
            shake(camera);
        }
    });
    return camera;
}

}  // namespace game
