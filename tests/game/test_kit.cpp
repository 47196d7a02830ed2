// The scene kit and the sound cues: pulse and hint forms, the Next button's life, the go callback, and the
// gating and ids of every sound method.
#include "engine/action/Action.h"
#include "game/kit/PlayScene.h"
#include "game/kit/SceneFactory.h"
#include "game/kit/SoundCues.h"
#include "test_app_fixture.h"

namespace {

using engine::Vec2;

// The engine-style create() takes no arguments, so the form reaches init() through this global. It
// has to be set before KitProbe::scene() runs, which probe() sees to.
std::string gForm;
// Counts how often the KitTarget builder ran, which tells one go from two even when both would end
// in the same running scene. It outlives a test, so SetUp() puts it back to 0.
int gTargetBuilt = 0;

// A play scene with nothing of its own but the kit, in the form named by gForm.
class KitProbe : public game::PlayScene {
  public:
    static engine::Scene* scene() { return game::makeLayerScene<KitProbe>("KitProbe"); }
    static KitProbe* create() { return game::createInstance<KitProbe>(); }
    // Takes the form's own settings and overrides just the background and the two targets, so the
    // differences between forms that the tests look for come from kitFormFor().
    bool init() override {
        if (!PlayScene::init()) return false;
        game::KitSettings k = game::kitFormFor(gForm);
        k.background = "Play_BG_2.png";
        k.nextTarget = "KitTarget";
        // No scene is registered here under this name, so a tap on Back takes the path for a
        // missing target.
        k.backTarget = "NoSuchScene";
        beginKit(k);
        addHintHand();
        addKitButtons();
        addTouchListener();
        return true;
    }
    engine::Button* next() const { return nextButton_; }
    engine::Button* back() const { return backButton_; }
    engine::Sprite* hand() const { return hintHand_; }
    // Null until a completion makes a burst, so tests check it before reading a position from it.
    engine::Node* clean() const { return lastCleanParticle_; }
};

class KitTest : public ShellTest {
  protected:
    void SetUp() override {
        ShellTest::SetUp();
        launch();
        // Registered by name like a real scene, so Next finds it through kit settings alone. The
        // builder counts its own calls and returns a bare scene.
        game::registerSceneClass("KitTarget", [] {
            ++gTargetBuilt;
            engine::Scene* s = engine::Scene::create();
            s->setSceneClass("KitTarget");
            return s;
        });
        gTargetBuilt = 0;
    }
    // Builds the probe in `form` with `scaleY` and runs it at once.
    KitProbe* probe(const std::string& form, float scaleY = 1.0f) {
        // Form and scale are both set before the scene is built, because init() runs inside
        // KitProbe::scene() and reads gForm there.
        gForm = form;
        game::SCALE_Y = scaleY;
        engine::Scene* s = KitProbe::scene();
        engine::Director::instance().replaceScene(s);
        frames(1);
        // Drops the calls made while the scene was built, so a test that takes the log next sees
        // just what it caused itself.
        audio.take();
        // The layer is the scene's first child. The pointer is borrowed from the scene, so don't
        // use it once a later probe() has replaced that scene.
        return static_cast<KitProbe*>(s->getChildren()[0]);
    }
};

TEST_F(KitTest, ButtonPulseFollowsTheProfile) {
    // Two scales are needed to pin down the vertical rule: the pulse takes a fixed 0.1 off, not a
    // tenth. At 0.75 the low point is 0.65, where a tenth would give 0.675; at 1.0 the two rules
    // agree.
    for (float sy : {1.0f, 0.75f}) {
        KitProbe* p = probe("Dress_Select", sy);
        engine::Node* n = engine::Sprite::create();
        p->addChild(n);
        p->SCALE_START(n);
        // Checked before a frame has run: the start itself sets the resting height.
        EXPECT_FLOAT_EQ(n->getScaleY(), sy);
        frames(12);
        EXPECT_NEAR(n->getScaleX(), 0.9f, 1e-4) << sy;
        EXPECT_NEAR(n->getScaleY(), sy - 0.1f, 1e-4) << sy;
        frames(12);
        EXPECT_NEAR(n->getScaleX(), 1.0f, 1e-4);
        EXPECT_NEAR(n->getScaleY(), sy, 1e-4);
        frames(12);
        EXPECT_NEAR(n->getScaleY(), sy - 0.1f, 1e-4) << "the pulse repeats";
    }
}

TEST_F(KitTest, TypeFormsPulseStopOrOnlyStop) {
    KitProbe* p = probe("Dress_Size", 0.75f);
    struct Case {
        int type;
        float midX, midY, restX, restY;
        bool pulses;
    };
    // With SCALE_Y at 0.75, type 1 ignores it and dips to 0.9 both ways, type 2 dips to 0.75 - 0.1
    // = 0.65 in height, and type 3 leaves the scale at the 2 by 3 set below.
    const Case cases[] = {
        {1, 0.9f, 0.9f, 1, 1, true}, {2, 0.9f, 0.65f, 1, 0.75f, true}, {3, 2, 3, 2, 3, false}};
    for (const Case& c : cases) {
        engine::Node* n = engine::Sprite::create();
        p->addChild(n);
        // A scale that neither pulse uses: types 1 and 2 must overwrite it, and type 3 must keep
        // it.
        n->setScale(2, 3);
        // A move that is not stopped would show up as a shift: 100 units in 10 seconds is 2 units
        // after 12 frames at 60 a second.
        n->runAction(engine::MoveBy::create(10, {100, 0}));
        p->SCALE_START(c.type, n);
        frames(12);
        EXPECT_EQ(n->getPositionX(), 0) << "SCALE_START stops other actions, type " << c.type;
        EXPECT_NEAR(n->getScaleX(), c.midX, 1e-4) << c.type;
        EXPECT_NEAR(n->getScaleY(), c.midY, 1e-4) << c.type;
        // Moves on past the low point, so the stop comes in the middle of a pulse and the resting
        // scale has to be set, not just happen to be there.
        frames(3);
        n->runAction(engine::MoveBy::create(10, {100, 0}));
        p->SCALE_STOP(c.type, n);
        frames(5);
        EXPECT_EQ(n->getNumberOfRunningActions(), 0) << c.type;
        EXPECT_EQ(n->getPositionX(), 0) << "SCALE_STOP cancels a move too";
        if (c.pulses) {
            EXPECT_FLOAT_EQ(n->getScaleX(), c.restX);
            EXPECT_FLOAT_EQ(n->getScaleY(), c.restY);
        }
    }
}

TEST_F(KitTest, NextIsOffScreenUntilCompleteThenLandsAndTakesOneTap) {
    KitProbe* p = probe("Cloth_Cutting");
    engine::Button* next = p->next();
    // The window is 768 wide, so x 828 is 60 past its right edge. Completion brings the button 120
    // to the left, to 708.
    EXPECT_EQ(next->getPosition(), (Vec2{828, 864}));
    EXPECT_FALSE(next->isTouchEnabled());
    EXPECT_EQ(p->back()->getPosition(), (Vec2{60, 724})) << "the cutting scene's Back sits lower";

    p->Complete_Method();
    wait(1.0);
    EXPECT_NEAR(next->getPositionX(), 708, 1e-3);
    EXPECT_NEAR(next->getPositionY(), 864, 1e-3);
    EXPECT_TRUE(next->isTouchEnabled());
    auto cues = played(audio.take());
    ASSERT_EQ(cues.size(), 2u);
    EXPECT_EQ(cues[0], "Sparkle_S_5.mp3");
    // rfind with position 0 is a "starts with" test. The voice is picked at random, so its number
    // can't be checked.
    EXPECT_EQ(cues[1].rfind("Vocal_S_", 0), 0u);
    ASSERT_NE(p->clean(), nullptr);
    EXPECT_NEAR(p->clean()->getPositionX(), 288, 1e-3);
    EXPECT_NEAR(p->clean()->getPositionY(), 682.667f, 1e-2);
    EXPECT_EQ(p->clean()->getLocalZOrder(), 100);

    // Two taps in one frame: the first makes the button untouchable.
    auto& d = engine::Director::instance();
    const Vec2 at{708, 864};
    for (int i = 0; i < 2; ++i) {
        engine::Touch t;
        t.id = 50 + i;
        t.location = t.previous = t.start = at;
        // The lambda holds its own copy of the touch, because t is gone by the time frames(1) runs
        // the queue. Queuing both taps first is what puts them in the same frame.
        d.queueInput([t]() mutable {
            auto& ev = engine::Director::instance().getEventDispatcher();
            ev.touchBegan(t);
            ev.touchEnded(t);
        });
    }
    frames(1);
    // The target is built in the frame of the tap, while the running scene changes later, so the
    // count is checked here and the class after the wait.
    EXPECT_EQ(gTargetBuilt, 1);
    EXPECT_FALSE(next->isTouchEnabled());
    EXPECT_EQ(played(audio.take()), (std::vector<std::string>{"Tap_1.mp3"}));
    wait(0.5);
    EXPECT_EQ(runningClass(), "KitTarget");
}

// A scene whose files are still coming: the running scene stays until the gate says they are there, then
// the scene comes as asked.
TEST_F(KitTest, ASceneWhoseFilesAreStillComingComesOnceTheyAreThere) {
    struct Gate : game::SceneGate {
        bool ready(const std::string& cls, std::function<void()> then) override {
            asked.push_back(cls);
            if (here) return true;
            waiting = std::move(then);
            return false;
        }
        bool here = false;
        std::vector<std::string> asked;
        std::function<void()> waiting;
    } gate;
    game::setSceneGate(&gate);
    // The gate is a local held by a global pointer. This guard clears the pointer even when an
    // ASSERT leaves the test early, and being declared after the gate it is destroyed before it.
    struct Ungate {
        ~Ungate() { game::setSceneGate(nullptr); }
    } ungate;
    KitProbe* p = probe("Cloth_Cutting");
    p->Complete_Method();
    wait(1.0);
    tapNode(p->next());
    wait(0.5);
    EXPECT_EQ(runningClass(), "KitProbe");
    EXPECT_EQ(gTargetBuilt, 0);
    // An ASSERT, because calling an empty std::function below would throw.
    ASSERT_TRUE(gate.waiting);
    EXPECT_EQ(gate.asked, (std::vector<std::string>{"KitTarget"}));

    // Opened before the callback runs, so if the callback asks the gate again it gets a yes.
    gate.here = true;
    // Moved to a local first, so the function being run can't be overwritten if ready() stores a
    // new one during the call.
    auto then = std::move(gate.waiting);
    then();
    wait(0.5);
    EXPECT_EQ(gTargetBuilt, 1);
    EXPECT_EQ(runningClass(), "KitTarget");
}

// A go to an unknown class must leave Back usable; were it switched off as Next is after a good
// tap, the player would be stuck in the scene.
TEST_F(KitTest, GoToAClassNotWrittenYetStaysAndStaysTappable) {
    KitProbe* p = probe("Dress_Size");
    tapNode(p->back());
    EXPECT_EQ(runningClass(), "KitProbe");
    EXPECT_FALSE(engine::Director::instance().isTransitioning());
    EXPECT_TRUE(p->back()->isTouchEnabled());
}

TEST_F(KitTest, CompleteStepsPerScene) {
    struct Case {
        const char* form;
        bool pulse;
        std::size_t cues;
        bool burst;    // a "Clear_Part.plist" burst is made
        Vec2 burstAt;  // where: the window centre, or the completion sparkle's (288, 682.67)
    };
    // The sparkle's height is 512 scaled by 1024 / 768, which gives 682.67.
    const Vec2 centre{384, 512}, sparkle{288, 512.0f * 1024 / 768};
    // The forms that burst at the sparkle give two cues, while Play_Level bursts at the centre and
    // gives one. The pulse is a separate choice: Cloth_Selection bursts without it and Dress_Size
    // pulses without a burst.
    const Case cases[] = {
        {"Dress_Select", false, 1, false, {}},        {"Dress_Size", true, 0, false, {}},
        {"Cloth_Selection", false, 2, true, sparkle}, {"Cloth_Cutting", true, 2, true, sparkle},
        {"Play_Level", true, 1, true, centre},        {"Machine_Set", true, 2, true, sparkle},
        {"Machine_Screen", true, 2, true, sparkle}};
    for (const Case& c : cases) {
        KitProbe* p = probe(c.form);
        p->Complete_Method();
        frames(1);
        // Counted after a single frame, while the slide is still running: the slide is one action
        // and the pulse, where the form has it, the second.
        EXPECT_EQ(p->next()->getNumberOfRunningActions(), c.pulse ? 2 : 1) << c.form;
        EXPECT_EQ(played(audio.take()).size(), c.cues) << c.form;
        // An ASSERT because the lines below read through the pointer when a burst is expected.
        ASSERT_EQ(p->clean() != nullptr, c.burst) << c.form;
        if (!c.burst) continue;
        EXPECT_NEAR(p->clean()->getPositionX(), c.burstAt.x, 1e-2) << c.form;
        EXPECT_NEAR(p->clean()->getPositionY(), c.burstAt.y, 1e-2) << c.form;
        EXPECT_EQ(p->clean()->getLocalZOrder(), 100) << c.form;
    }
}

TEST_F(KitTest, HintHandDragsLoopsAndParks) {
    KitProbe* p = probe("Dress_Size");
    engine::Sprite* hand = p->hand();
    EXPECT_EQ(hand->getPosition(), engine::kParked);
    EXPECT_EQ(hand->getAnchorPoint(), (Vec2{0.1f, 0.9f}));
    EXPECT_EQ(hand->getLocalZOrder(), 15);
    // The drag covers 200 units in 2 seconds: x is 200 after one second, back at 100 after two,
    // and 150 half a second into the next round.
    p->Point_Move_Start({100, 100}, {300, 100});
    wait(1.0);
    EXPECT_NEAR(hand->getPositionX(), 200, 1e-2);
    wait(1.0);
    EXPECT_NEAR(hand->getPositionX(), 100, 1e-2) << "jumps back at once";
    wait(0.5);
    EXPECT_NEAR(hand->getPositionX(), 150, 1e-2);

    // Started over the running drag with no stop between, as a scene may switch from one hint to
    // another.
    p->Point_Scale_Start({400, 400});
    wait(0.5);
    EXPECT_NEAR(hand->getScaleX(), 0.9f, 1e-4);
    // Stopped in the middle of a pulse, so the scale of 1 below shows that the stop restores it as
    // well as parking the hand.
    p->Point_Hint_Stop();
    EXPECT_EQ(hand->getPosition(), engine::kParked);
    EXPECT_FLOAT_EQ(hand->getScaleX(), 1);
    EXPECT_EQ(hand->getNumberOfRunningActions(), 0);
}

TEST_F(KitTest, ClothSelectionHintUsesTheButtonPairAndParksScaled) {
    // At a scale of 1.0 both axes would dip to 0.9 and the two hint forms would look alike. At
    // 0.75 the button pair gives 0.9 across and 0.75 - 0.1 = 0.65 in height.
    KitProbe* p = probe("Cloth_Selection", 0.75f);
    EXPECT_EQ(p->hand()->getPosition(), (Vec2{500000, 500000}));
    p->Point_Scale_Start({400, 400});
    wait(0.5);
    EXPECT_NEAR(p->hand()->getScaleX(), 0.9f, 1e-4);
    EXPECT_NEAR(p->hand()->getScaleY(), 0.65f, 1e-4);
}

TEST_F(KitTest, TouchDisableAndEnableCoverEveryButton) {
    KitProbe* p = probe("Dress_Size");
    p->TOUCH_DISABLE();
    EXPECT_FALSE(p->back()->isTouchEnabled());
    EXPECT_FALSE(p->next()->isTouchEnabled());
    // This does not bring back earlier states: Next was off before the disable, and it is switched
    // on here although the scene is not complete.
    p->TOUCH_ENABLE();
    EXPECT_TRUE(p->back()->isTouchEnabled());
    EXPECT_TRUE(p->next()->isTouchEnabled());
}

// --- sound cues

TEST_F(KitTest, NothingPlaysWithSoundOff) {
    KitProbe* p = probe("Dress_Size");
    // Started while sound is on, so there is a live chat voice and a known id that the muted calls
    // below must leave alone.
    game::Bridge_Mp3::ITEM_Method(1);
    const unsigned chat = game::ItemSound;
    game::MUSIC = 0;
    // Drops the calls of the chat voice above, so that whatever is left in the log came after the
    // mute.
    audio.take();
    game::Bridge_Mp3::Tap_Method(1);
    game::Bridge_Mp3::Effect_Method(2);
    game::Bridge_Mp3::ITEM_Method(3);
    game::Bridge_Mp3::Vocal_Sound();
    p->Tap_Sound();
    p->Vocal_Sound();
    p->Start_Sound("Twizzer.mp3");
    p->Clean_Part_Method();
    EXPECT_TRUE(audio.take().empty()) << "nothing played, and the chat voice was not stopped";
    EXPECT_EQ(game::ItemSound, chat);
    // With MUSIC off, Start_Sound leaves the running mark unset. That differs from EFFECTS_ON
    // being off, where the mark is set although nothing sounds.
    EXPECT_EQ(game::VocalSoundFlag, 0);
}

TEST_F(KitTest, ChatVoicesReplaceEachOtherAndKeepTheirNumber) {
    probe("Dress_Size");
    game::Bridge_Mp3::ITEM_Method(1);
    // Saved now because the next ITEM_Method overwrites ItemSound with its own id.
    const unsigned first = game::ItemSound;
    game::Bridge_Mp3::ITEM_Method(10);
    auto calls = audio.take();
    ASSERT_EQ(calls.size(), 4u);  // stop, play, stop, play
    EXPECT_EQ(calls[2].op, "stopEffect");
    EXPECT_EQ(calls[2].id, first);
    EXPECT_EQ(calls[3].file, "Chat_S10.mp3");
    EXPECT_EQ(game::ItemSound, calls[3].id);
}

TEST_F(KitTest, ToolLoopStartsOnceAndStopsEvenWithSoundOff) {
    KitProbe* p = probe("Dress_Size");
    p->Start_Sound("Twizzer.mp3");
    p->Start_Sound("Twizzer.mp3");
    EXPECT_EQ(audio.loopingEffects().size(), 1u);
    EXPECT_EQ(game::VocalSoundFlag, 1);
    // The mute comes while the loop is running. Stop_Sound must still act then, or the loop would
    // go on with no way to end it.
    game::MUSIC = 0;
    p->Stop_Sound();
    EXPECT_TRUE(audio.loopingEffects().empty());
    EXPECT_EQ(game::VocalSoundFlag, 0);
    game::MUSIC = 1;
    // A different file after the stop: it can start because the flag went back to 0.
    p->Start_Sound("Liquid_S.mp3");
    EXPECT_EQ(audio.loopingEffects(), (std::vector<std::string>{"Liquid_S.mp3"}));
}

TEST_F(KitTest, RandomVoiceCueStopsARunningToolLoopButLeavesItsFlag) {
    KitProbe* p = probe("Dress_Size");
    p->Start_Sound("Mask.mp3");
    // Tool loops and this praise keep their id in the same VocalSound, so stopping "the praise
    // before" ends the loop. The flag stays at 1, so the tool still counts as running until
    // Stop_Sound.
    game::Bridge_Mp3::Vocal_Sound();
    EXPECT_TRUE(audio.loopingEffects().empty());
    EXPECT_EQ(game::VocalSoundFlag, 1);
}

TEST_F(KitTest, BuildingAPlaySceneStopsALeftoverToolLoopAndChatVoice) {
    KitProbe* p = probe("Cloth_Cutting");
    p->Start_Sound("Dryer_SFX.mp3");
    game::Bridge_Mp3::ITEM_Method(4);
    // Building the next scene is the whole step under test: no Stop_Sound is called. probe()
    // empties the call log, so the check below goes by what is still looping.
    probe("Machine_Set");
    EXPECT_TRUE(audio.loopingEffects().empty());
    EXPECT_EQ(game::VocalSoundFlag, 0);
    KitProbe* again = probe("Dress_Size");
    again->Start_Sound("Twizzer.mp3");
    EXPECT_EQ(audio.loopingEffects().size(), 1u) << "later tool sounds are not blocked";
}

}  // namespace

// One voice at a time: a praise word waits for a spoken line to end, a line stops the praise that plays or
// waits, a praise stops the one before, and a waiting praise goes with its scene.
class VoiceTest : public KitTest {
  protected:
    // The voice files played since the last call, with the time each started.
    std::vector<std::pair<double, std::string>> voices() {
        // Taking the log empties it, so calls that are not voices are lost too. Calling voices()
        // just to discard the result is how the tests set a fresh starting point.
        std::vector<std::pair<double, std::string>> out;
        for (const auto& c : audio.take())
            if (c.op == "playEffect" && game::isVoiceFile(c.file)) out.emplace_back(c.t, c.file);
        return out;
    }
    // Returns every file given to playEffect, voices included, and empties the log as voices()
    // does. Calling one helper straight after the other finds nothing.
    std::vector<std::string> effects() {
        std::vector<std::string> out;
        for (const auto& c : audio.take())
            if (c.op == "playEffect") out.push_back(c.file);
        return out;
    }
};

TEST_F(VoiceTest, PraiseWaitsForTheLineAndPlaysAtItsEnd) {
    KitProbe* p = probe("Dress_Size");
    const double start = engine::Director::instance().time();
    game::Bridge_Mp3::ITEM_Method(3);  // "Which dress would you like? Pick one."
    const double line = game::soundSeconds("Chat_S3.mp3");
    // Makes sure the line is long enough for a real wait; with a length of 0 the praise would
    // rightly play at once and the test would prove nothing.
    ASSERT_GT(line, 1.0);
    voices();
    p->Vocal_Sound();
    EXPECT_TRUE(voices().empty()) << "the praise started over the line";
    wait(line + 0.1);
    auto v = voices();
    ASSERT_EQ(v.size(), 1u);
    // The waiting praise can start only when a frame runs, so it may come up to one frame, 1/60
    // second, away from the line's exact end.
    EXPECT_NEAR(v[0].first - start, line, 1.0 / 60 + 1e-6);
    // With the line over, a praise plays at once and stops the one before.
    const unsigned before = game::VocalSound;
    game::Bridge_Mp3::Vocal_Sound();
    auto calls = audio.take();
    ASSERT_EQ(calls.size(), 3u);  // the kept praise stopped, the kit's praise stopped, the new one
    EXPECT_EQ(calls[0].id, before);
    EXPECT_EQ(calls[1].op, "stopEffect");
    EXPECT_EQ(calls[2].op, "playEffect");
}

TEST_F(VoiceTest, ALineStopsThePraisePlayingAndDropsTheOneWaiting) {
    KitProbe* p = probe("Dress_Size");
    p->Vocal_Sound();
    auto calls = audio.take();
    // With no line speaking and no praise before it, the praise is a single play with no stop
    // ahead of it.
    ASSERT_EQ(calls.size(), 1u);
    const unsigned praise = calls[0].id;
    game::Bridge_Mp3::ITEM_Method(4);
    calls = audio.take();
    // The number of stops before the line is left open. At least two calls are needed for a stop
    // to come before the play, and the check keeps back() and end() - 1 valid.
    ASSERT_GE(calls.size(), 2u);
    EXPECT_EQ(calls.back().file, "Chat_S4.mp3");
    EXPECT_TRUE(std::any_of(calls.begin(), calls.end() - 1,
                            [&](const auto& c) { return c.op == "stopEffect" && c.id == praise; }))
        << "the praise ran on under the line";

    p->Vocal_Sound();  // waits for line 4
    game::Bridge_Mp3::ITEM_Method(6);
    audio.take();
    // Waits past the end of the second line, when a praise still held for either line would have
    // come out.
    wait(game::soundSeconds("Chat_S6.mp3") + 0.5);
    EXPECT_TRUE(voices().empty()) << "the praise that waited for the first line played after the second";
}

TEST_F(VoiceTest, AWaitingPraiseGoesWithItsSceneAndAKeptIdIsNotTaken) {
    KitProbe* p = probe("Dress_Size");
    game::Bridge_Mp3::ITEM_Method(3);
    game::Bridge_Mp3::Vocal_Sound();
    p->Start_Sound("Twizzer.mp3");  // a tool loop takes VocalSound while the praise waits
    const unsigned loop = game::VocalSound;
    // Passes the moment the praise was due. Had it written its id over the loop's, Stop_Sound
    // below would stop the wrong sound and leave the loop running.
    wait(game::soundSeconds("Chat_S3.mp3") + 0.1);
    EXPECT_EQ(game::VocalSound, loop) << "the praise took the tool loop's id";
    p->Stop_Sound();

    p = probe("Dress_Size");
    game::Bridge_Mp3::ITEM_Method(3);
    p->Vocal_Sound();
    probe("Dress_Select");  // the next scene, speaking nothing yet
    // Clears the log after the scene change, so a voice found below must have started in the new
    // scene.
    voices();
    wait(game::soundSeconds("Chat_S3.mp3") + 0.1);
    EXPECT_TRUE(voices().empty()) << "a praise of the scene left played in the next";
}

TEST_F(VoiceTest, VoicesAndEffectsEachHaveTheirOwnSwitch) {
    KitProbe* p = probe("Dress_Size");
    // The voice switch covers spoken lines and praise alike, so of the three calls below only the
    // tap is heard.
    game::VOICES_ON = 0;
    game::Bridge_Mp3::ITEM_Method(3);
    p->Vocal_Sound();
    p->Tap_Sound();
    EXPECT_EQ(effects(), std::vector<std::string>{"Tap_10.mp3"});
    game::VOICES_ON = 1;
    // Now the other way round: the tap and the tool loop are silent and the spoken line still
    // plays.
    game::EFFECTS_ON = 0;
    p->Tap_Sound();
    p->Start_Sound("Twizzer.mp3");
    game::Bridge_Mp3::ITEM_Method(3);
    EXPECT_EQ(effects(), std::vector<std::string>{"Chat_S3.mp3"});
    EXPECT_EQ(game::VocalSoundFlag, 1) << "a tool loop that does not sound is still marked running";
    // The flag is a global and was set above even without a sound, so it is cleared before the
    // test ends.
    p->Stop_Sound();
}
