// The front screens: the splash's hand-over and the unzip-finished callback, the title's timeline, sound
// switch and back key, and the parental gate.
#include <algorithm>
#include <functional>
#include <set>

#include "engine/render/Renderer.h"
#include "engine/scene/Button.h"
#include "engine/scene/Label.h"
#include "game/bridge/AppSettings.h"
#include "game/bridge/Host.h"
#include "game/kit/SceneFactory.h"
#include "game/scenes/front/HelloWorld.h"
#include "test_app_fixture.h"

namespace {

using engine::Vec2;
// JNI descriptor for a method that takes two strings and returns nothing. It goes with the method
// name whenever unzipResources is registered.
constexpr const char* kUnzipSig = "(Ljava/lang/String;Ljava/lang/String;)V";

class FrontTest : public ShellTest {
  protected:
    // Registers the recorder after launch(), which is still early enough because the splash asks
    // for unpacking only on its first frame.
    void SetUp() override {
        ShellTest::SetUp();
        launch();
        // Unpacking is the host's test; here only the request is recorded.
        game::Host::registerMethod(game::kHostActivityClass, "unzipResources", kUnzipSig,
                                   [this](const std::vector<std::string>& a) { unzipArgs.push_back(a); });
        // Drops what the launch itself recorded, so hostMethods() reports only calls made during
        // the test.
        host::takeHostLog();
    }
    // A fresh title screen, built now; times below count from here.
    game::HelloWorld* title() {
        // Swaps the scene without a fade, then notes the frame as time zero. The host log and the
        // audio record are emptied here, so later checks see only what happens after the title is
        // built.
        engine::Scene* s = game::HelloWorld::scene();
        engine::Director::instance().replaceScene(s);
        t0 = engine::Director::instance().frame();
        host::takeHostLog();
        built = audio.take();
        return static_cast<game::HelloWorld*>(s->getChildren()[0]);
    }
    // Turns seconds since title() into an absolute frame at 60 per second, e.g. 2.35 s is frame t0
    // + 141. A time already passed returns at once, so a test must ask for its moments in rising
    // order.
    void at(double seconds) {
        const auto target = t0 + static_cast<unsigned long long>(std::lround(seconds * 60));
        while (engine::Director::instance().frame() < target) frames(1);
    }
    // Looks at direct children only and returns the first match, or null when no child shows the
    // picture.
    static engine::Node* child(engine::Node* parent, const std::string& picture) {
        for (engine::Node* c : parent->getChildren())
            if (c->dumpPicture() == picture) return c;
        return nullptr;
    }
    // Taking the log empties it, so each call gives the host calls made since the one before.
    std::vector<std::string> hostMethods() {
        std::vector<std::string> out;
        for (auto& c : host::takeHostLog()) out.push_back(c.method);
        return out;
    }
    // Opens the gate from Rate (1) or More (2) and waits for the panel to grow.
    game::HelloWorld* openGate(int purpose) {
        game::HelloWorld* t = title();
        frames(1);
        tap(purpose == 1 ? Vec2{688, 60} : Vec2{558, 60});
        wait(0.5);
        // While the gate is open the title's own buttons are off; the tests use buttonsLive() to
        // tell whether the gate is open or closed.
        EXPECT_FALSE(t->buttonsLive());
        return t;
    }
    // A key's tag is the digit it stands for. The result is null when that digit is not among the
    // keys.
    engine::Button* keyFor(game::HelloWorld* t, int digit) {
        for (engine::Button* k : t->gateKeys())
            if (k->getTag() == digit) return k;
        return nullptr;
    }
    // The code is the first three entries of the digit order, so the decoy is the key whose tag is
    // not found there. With an order starting 4, 7, 1, 9 it returns the key tagged 9.
    engine::Button* decoy(game::HelloWorld* t) {
        const auto& code = t->digitOrder();
        for (engine::Button* k : t->gateKeys())
            if (std::find(code.begin(), code.begin() + 3, k->getTag()) == code.begin() + 3) return k;
        return nullptr;
    }
    // One entry for each unpack request, holding the target folder and then the password.
    std::vector<std::vector<std::string>> unzipArgs;
    // The director's frame number when title() built the screen; at() counts from it.
    unsigned long long t0 = 0;
    std::vector<engine::RecordingAudio::Call> built;  // the audio calls the title made as it was built
};

TEST_F(FrontTest, SplashAsksForUnpackingOnItsFirstFrameAndFadesToTheTitle) {
    EXPECT_EQ(runningClass(), "Spash_Screen");
    tap({384, 512});  // a touch on the splash does nothing
    ASSERT_EQ(unzipArgs.size(), 1u);
    EXPECT_EQ(unzipArgs[0][0], dataDir);
    EXPECT_EQ(unzipArgs[0][1], game::appSetting("archive_password"));
    EXPECT_FALSE(unzipArgs[0][1].empty());
    EXPECT_TRUE(engine::Director::instance().isTransitioning());
    // The incoming scene counts as the running one as soon as the fade starts, so the title is
    // reported while the transition is still going.
    EXPECT_EQ(runningClass(), "HelloWorld");
    wait(0.4);
    EXPECT_FALSE(engine::Director::instance().isTransitioning());
    // Still one request after the fade: the splash does not ask again while it is leaving.
    EXPECT_EQ(unzipArgs.size(), 1u);
}

// With the method removed the request reaches nobody, and the hand-over must not depend on it.
TEST_F(FrontTest, SplashWithoutTheHostMethodStillReachesTheTitle) {
    game::Host::removeMethod(game::kHostActivityClass, "unzipResources");
    frames(1);
    EXPECT_TRUE(unzipArgs.empty());
    wait(0.4);
    EXPECT_EQ(runningClass(), "HelloWorld");
}

TEST_F(FrontTest, UnzipFinishedDuringALaterSceneBringsAFreshTitle) {
    wait(1.0);
    // A scene registered only for this test stands in for any screen the player may have reached
    // by the time unpacking ends.
    game::registerSceneClass("FrontLater", [] {
        engine::Scene* s = engine::Scene::create();
        s->setSceneClass("FrontLater");
        return s;
    });
    engine::Director::instance().replaceScene(game::makeScene("FrontLater"));
    frames(1);
    game::Host::nativeUnzipCallBack();
    EXPECT_EQ(runningClass(), "FrontLater") << "the callback waits for the next frame";
    frames(1);
    EXPECT_EQ(runningClass(), "HelloWorld");
    EXPECT_EQ(engine::Director::instance().getOutgoingScene()->sceneClass(), "FrontLater");
    // 0.95 s and then 0.1 s more lie on either side of the fade's end, which pins its length near
    // 1.0 s without relying on an exact frame.
    wait(0.95);
    EXPECT_TRUE(engine::Director::instance().isTransitioning()) << "a 1.0 s fade";
    wait(0.1);
    EXPECT_FALSE(engine::Director::instance().isTransitioning());
}

TEST_F(FrontTest, TitleTimeline) {
    game::HelloWorld* t = title();
    // The title's three pieces share one parent, which is recognised by having exactly three
    // children.
    engine::Node* holder = nullptr;
    for (engine::Node* c : t->getChildren())
        if (c->getChildrenCount() == 3) holder = c;
    ASSERT_NE(holder, nullptr);
    engine::Node* p1 = holder->getChildren()[0];
    engine::Node* p2 = holder->getChildren()[1];
    engine::Node* p3 = holder->getChildren()[2];
    engine::Node* play = child(t, "BTN_Play.png");
    // The pieces start 1024 units above their resting places: 1204 - 1024 = 180 for the first and
    // 1024 - 1024 = 0 for the third, the heights checked at 2.0 s and 2.4 s.
    EXPECT_EQ(p1->getPosition(), (Vec2{200, 1204}));
    EXPECT_EQ(p3->getPosition(), (Vec2{200, 1024}));

    at(1.5);
    EXPECT_NEAR(play->getScaleX(), 1.1f, 1e-4) << "Play's invitation peaks 1.5 s in";
    at(2.0);
    EXPECT_NEAR(p1->getPositionY(), 180, 1e-3);
    EXPECT_GT(std::abs(p2->getPositionY() - 80), 1) << "piece 2 still on its way";
    at(2.35);
    // The hop lifts the piece 20 units above its resting height of 180.
    EXPECT_NEAR(p1->getPositionY(), 200, 0.5) << "the first hop";
    at(2.4);
    EXPECT_NEAR(p3->getPositionY(), 0, 1e-3);
    at(2.6);
    EXPECT_NEAR(p1->getPositionY(), 180, 1e-3);
    at(3.1);
    EXPECT_NEAR(p2->getRotation(), -5, 1e-3) << "the wobble one second after the hop";
    at(4.1);
    EXPECT_NEAR(p2->getRotation(), 0, 1e-3);
    at(5.0);
    EXPECT_NEAR(holder->getScaleY(), 1, 1e-3);
    // The 3-second cycle from 5 s: hop, wobble a second later, the whole title a second after that.
    for (double cycle : {5.0, 8.0}) {
        // For the cycle at 5.0 these moments are 5.35, 6.1, 7.5 and 8.0 s. The last is also the
        // start of the next cycle, so the title must be back at its normal size by then.
        at(cycle + 0.35);
        EXPECT_NEAR(p1->getPositionY(), 200, 0.5) << cycle;
        at(cycle + 1.1);
        EXPECT_NEAR(p2->getRotation(), -5, 1e-3) << cycle;
        at(cycle + 2.5);
        EXPECT_NEAR(holder->getScaleX(), 1.1f, 1e-3) << cycle;
        at(cycle + 3.0);
        EXPECT_NEAR(holder->getScaleX(), 1.0f, 1e-3) << cycle;
    }
}

// What the title draws again: nothing once it stands still, and only the button when one is pressed.
TEST_F(FrontTest, AStillTitleDrawsNothingAndAPressDrawsOnlyTheButton) {
    engine::NullRenderer r;
    auto& d = engine::Director::instance();
    d.setRenderer(&r);
    game::HelloWorld* t = title();
    at(5.0);  // the intro is over; the title's own cycles stop here to hold it still
    // A named std::function lets the lambda call itself, so actions and scheduled callbacks stop
    // in the whole tree and not just on the title node.
    std::function<void(engine::Node*)> stop = [&](engine::Node* n) {
        n->stopAllActions();
        n->unscheduleAllCallbacks();
        for (engine::Node* c : n->getChildren()) stop(c);
    };
    stop(t);
    // Lets the last changes from before the stop be drawn, so they do not count as damage in the
    // loop below.
    frames(2);
    for (int i = 0; i < 30; ++i) {
        frames(1);
        // Both measures must be zero: no area marked for redrawing, and nothing sent to the
        // renderer.
        ASSERT_EQ(r.measure.damaged, 0) << "frame " << i;
        EXPECT_EQ(r.quads + r.texts + r.solids, 0u);
    }
    auto* sound = static_cast<engine::Button*>(child(t, "BTN_Sound_1.png"));
    ASSERT_NE(sound, nullptr);
    // Taken before the tap, because the press bounce changes the button's size. A fifth of the
    // size is allowed on each side, and the extra pixels absorb the rounding to whole numbers.
    engine::Rect b = sound->getWorldBoundingBox();
    // the button's box, with room for its press bounce
    engine::PixelRect room{static_cast<int>(b.minX() - 0.2f * b.size.width) - 1,
                           static_cast<int>(b.minY() - 0.2f * b.size.height) - 1,
                           static_cast<int>(b.maxX() + 0.2f * b.size.width) + 2,
                           static_cast<int>(b.maxY() + 0.2f * b.size.height) + 2};
    tap({80, 60});
    double damaged = 0;
    // Forty frames are two thirds of a second, enough for the bounce and for the picture change
    // that comes 0.2 s after the tap.
    for (int i = 0; i < 40; ++i) {
        frames(1);
        for (const auto& a : r.areas)
            EXPECT_TRUE(room.contains(a)) << "frame " << i;
        damaged += r.measure.damaged;
    }
    EXPECT_GT(damaged, 0) << "the switch shows its new picture";
    EXPECT_EQ(sound->getPicture(), "BTN_Sound_2.png");
    frames(1);
    EXPECT_EQ(r.measure.damaged, 0);
    d.setRenderer(nullptr);
}

TEST_F(FrontTest, SoundSwitchPausesAndResumesTheSameMusic) {
    game::HelloWorld* t = title();
    frames(1);
    // The same button node is kept through both taps; only its picture changes, so this pointer
    // serves the whole test.
    auto* sound = static_cast<engine::Button*>(child(t, "BTN_Sound_1.png"));
    ASSERT_NE(sound, nullptr);
    tap({80, 60});
    EXPECT_EQ(game::MUSIC, 1) << "the switch comes 0.2 s after the tap";
    wait(0.2);
    EXPECT_EQ(game::MUSIC, 0);
    EXPECT_EQ(sound->getPicture(), "BTN_Sound_2.png");
    EXPECT_FALSE(audio.musicPlaying());
    wait(0.3);
    tap({80, 60});
    wait(0.2);
    EXPECT_EQ(game::MUSIC, 1);
    EXPECT_EQ(sound->getPicture(), "BTN_Sound_1.png");
    EXPECT_TRUE(audio.musicPlaying());
    EXPECT_EQ(audio.musicFile(), "BG_S11.mp3");
    EXPECT_FLOAT_EQ(audio.musicVolume(), 0.5f);
}

TEST_F(FrontTest, TitleBuiltWithSoundOffStartsNoMusic) {
    // Set before title(), because the screen chooses its button picture and its audio calls while
    // it is being built.
    game::MUSIC = 0;
    game::HelloWorld* t = title();
    (void)t;
    auto& all = built;
    ASSERT_GE(all.size(), 2u);
    // Only the last two calls are examined, since the record may begin with sounds from before
    // this title. The size check above keeps end() - 2 inside the vector.
    const bool started = std::any_of(all.end() - 2, all.end(), [](auto& c) { return c.op == "playMusic"; });
    EXPECT_FALSE(started);
    EXPECT_EQ(all.back().op, "pauseMusic");
    EXPECT_NE(child(t, "BTN_Sound_2.png"), nullptr);
}

TEST_F(FrontTest, BackKeyGoesToTheHostOnlyOnTheTitle) {
    engine::Director::instance().getEventDispatcher().keyReleased(engine::KeyCode::Back);
    EXPECT_TRUE(hostMethods().empty()) << "the splash has no key handler";
    title();
    frames(1);
    auto& ev = engine::Director::instance().getEventDispatcher();
    ev.keyReleased(engine::KeyCode::Other);
    ev.keyReleased(engine::KeyCode::Back);
    EXPECT_EQ(hostMethods(), (std::vector<std::string>{"BackButtonClicked"}));
    // A fresh title fading in over this one (unpacking finished): still one host call per press.
    engine::Director::instance().replaceScene(game::HelloWorld::scene(), 1.0f);
    // One frame into the fade both titles exist, and the key press must still be answered by just
    // one of them.
    frames(1);
    ASSERT_TRUE(engine::Director::instance().isTransitioning());
    ev.keyReleased(engine::KeyCode::Back);
    EXPECT_EQ(hostMethods(), (std::vector<std::string>{"BackButtonClicked"}));
}

// --- the parental gate

TEST_F(FrontTest, GateCodeHasThreeDistinctDigitsAndOneDecoyKey) {
    for (std::uint64_t s = 1; s <= 200; ++s) {
        // The seed is set before the gate opens, so each digit order can be repeated from the seed
        // number shown in a failure. Odd seeds go through More and even seeds through Rate.
        engine::random().seed_(s);
        game::HelloWorld* t = openGate(1 + static_cast<int>(s % 2));
        const auto& order = t->digitOrder();
        // Ten different values mean that no digit repeats, neither within the code nor between the
        // code and the decoy.
        ASSERT_EQ(std::set<int>(order.begin(), order.end()).size(), 10u);
        std::set<int> keys;
        for (engine::Button* k : t->gateKeys()) keys.insert(k->getTag());
        // Positions 0 to 2 are the code and position 3 is the decoy; the keys may stand in any
        // arrangement, so sets are compared.
        EXPECT_EQ(keys, (std::set<int>(order.begin(), order.begin() + 4))) << "seed " << s;
        // The code text shows the first three digits.
        std::string code = std::to_string(order[0]) + std::to_string(order[1]) + std::to_string(order[2]);
        bool shown = false;
        for (engine::Node* c : t->gatePanel()->getChildren())
            if (const std::string* text = c->dumpText(); text && *text == code) shown = true;
        EXPECT_TRUE(shown) << "seed " << s;
        t->CHECK_Remove();
    }
}

TEST_F(FrontTest, RightCodeOpensThePageOnceAndClosesHalfASecondLater) {
    for (int purpose : {1, 2}) {
        game::HelloWorld* t = openGate(purpose);
        const std::vector<int> code(t->digitOrder().begin(), t->digitOrder().begin() + 3);
        // Empties the audio record, so that the list checked after the loop holds the three key
        // sounds alone.
        audio.take();
        for (int digit : code) {
            engine::Button* k = keyFor(t, digit);
            tapNode(k);
            EXPECT_EQ(k->getPicture(), "Pwd_Btn_2.png");
            EXPECT_FALSE(k->isTouchEnabled());
        }
        EXPECT_EQ(played(audio.take()), (std::vector<std::string>(3, "Tap_8.mp3")));
        // The third right key calls the host at once, without waiting for the panel to close, and
        // the purpose decides which page is asked for.
        EXPECT_EQ(hostMethods(), (std::vector<std::string>{purpose == 1 ? "openRateGame" : "OpenMoreGame"}));
        tapNode(decoy(t));  // every key is locked now
        EXPECT_TRUE(hostMethods().empty());
        wait(0.45);
        EXPECT_FALSE(t->buttonsLive());
        wait(0.1);
        EXPECT_TRUE(t->buttonsLive());
        EXPECT_EQ(t->gatePanel(), nullptr);
    }
}

TEST_F(FrontTest, WrongOrderAndDecoyKeysFailTheGate) {
    struct Case {
        const char* name;
        std::vector<int> presses;  // code positions; 3 = the decoy
    };
    // The presses are positions in the code, not digits: {1} presses the second digit first, and
    // {0, 3} presses the first digit and then the decoy.
    const Case cases[] = {{"out of order", {1}}, {"decoy first", {3}}, {"decoy after a right key", {0, 3}}};
    for (const Case& c : cases) {
        game::HelloWorld* t = openGate(1);
        const std::vector<int> code(t->digitOrder().begin(), t->digitOrder().begin() + 3);
        audio.take();
        engine::Button* last = nullptr;
        // The assignment inside the call leaves the failing key in last when the loop ends.
        for (int pos : c.presses) tapNode(last = pos == 3 ? decoy(t) : keyFor(t, code[pos]));
        // Only the final sound is checked, because a right key pressed before the wrong one has
        // already played its own.
        EXPECT_EQ(played(audio.take()).back(), "Tap_9.mp3") << c.name;
        EXPECT_EQ(last->getPicture(), "Pwd_Btn_3.png") << c.name;
        for (engine::Button* k : t->gateKeys()) EXPECT_FALSE(k->isTouchEnabled()) << c.name;
        wait(0.5);
        EXPECT_TRUE(t->buttonsLive()) << c.name;
        EXPECT_TRUE(hostMethods().empty()) << c.name;
    }
}

TEST_F(FrontTest, GateClosesAfterFiveSecondsUnlessARightKeyCame) {
    game::HelloWorld* t = openGate(1);
    // openGate() has already used 0.5 s, so this stops about 4.9 s after opening, and the 0.2 s
    // that follow cross the five-second mark.
    until(engine::Director::instance().time() + 4.4);
    EXPECT_FALSE(t->buttonsLive());
    wait(0.2);
    EXPECT_TRUE(t->buttonsLive()) << "closed 5 s after opening";
    for (auto* b : {child(t, "BTN_Play.png"), child(t, "BTN_Star.png")})
        EXPECT_TRUE(static_cast<engine::Button*>(b)->isTouchEnabled());

    t = openGate(2);
    tapNode(keyFor(t, t->digitOrder()[0]));
    // Six seconds are well past the moment at which the gate would have closed by itself.
    wait(6.0);
    EXPECT_FALSE(t->buttonsLive()) << "one right key cancels the automatic close";
}

TEST_F(FrontTest, TouchOutsideThePanelClosesItAndOnThePanelDoesNot) {
    game::HelloWorld* t = openGate(1);
    const engine::Rect panel = t->gatePanel()->getWorldBoundingBox();
    // A point 20 units inside the panel's top left corner: on the panel, but away from its keys.
    tap({panel.minX() + 20, panel.maxY() - 20});
    EXPECT_FALSE(t->buttonsLive());
    // While the gate is open the title buttons do nothing.
    tap({80, 60});
    // Longer than the 0.2 s the sound switch needs, so an accepted tap would have shown in MUSIC
    // by now.
    wait(0.3);
    EXPECT_EQ(game::MUSIC, 1);
    tap({100, 900});
    EXPECT_TRUE(t->buttonsLive());
    EXPECT_EQ(t->gatePanel(), nullptr);
    wait(5.0);  // the automatic close then fires on the closed gate harmlessly
    EXPECT_TRUE(t->buttonsLive());
}

}  // namespace
