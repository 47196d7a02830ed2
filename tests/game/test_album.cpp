// The child's photos: the folder that keeps them (names, order, damaged files, the limit, folders that
// cannot take a photo, a copy killed while writing), the dress-up's camera, the album and its gate, and
// the title screen's album button.

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "engine/scene/Button.h"
#include "engine/scene/Label.h"
#include "game/bridge/PhotoStore.h"
#include "game/scenes/album/Album.h"
#include "game/scenes/album/PhotoGate.h"
#include "game/scenes/dressup/DressUp.h"
#include "game/scenes/front/HelloWorld.h"
#include "host/common/PhotoFolder.h"
#include "platform/headless/HeadlessPlatform.h"
#include "platform/headless/ImageRaster.h"
#include "test_customer_fixture.h"
#include "tests/engine/LogCapture.h"

namespace fs = std::filesystem;
using engine::Node;
using engine::Vec2;

namespace {

// A flat picture of w x h with one colour, straight RGBA.
engine::PixelImage flat(int w, int h, std::uint8_t shade) {
    engine::PixelImage p;
    p.width = w;
    p.height = h;
    // The width is widened to size_t before the multiplication, so the byte count is not worked
    // out in int. A photo of 768 x 1024 takes 768 * 1024 * 4 = 3145728 bytes.
    p.rgba.assign(static_cast<std::size_t>(w) * h * 4, shade);
    // Alpha sits at offsets 3, 7, 11 and so on. Setting it to 255 keeps the picture opaque
    // whatever the shade: shade 110 gives pixels of 110, 110, 110, 255.
    for (std::size_t i = 3; i < p.rgba.size(); i += 4) p.rgba[i] = 255;
    return p;
}

// Lists every entry whatever its ending, names with a leading dot included, so a leftover
// temporary file shows up too. A folder that does not exist gives an empty list, as the error goes
// to `ec` instead of being thrown.
std::vector<std::string> pngsIn(const std::string& dir) {
    std::vector<std::string> out;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(dir, ec)) out.push_back(e.path().filename().string());
    // A directory is walked in no particular order, so the names are sorted to make results
    // comparable.
    std::sort(out.begin(), out.end());
    return out;
}

// Works from the world box, not the node's own position, so the point can go straight to tap()
// however deeply the node is nested.
Vec2 centreOf(const Node* n) {
    const engine::Rect r = n->getWorldBoundingBox();
    return {r.minX() + r.size.width / 2, r.minY() + r.size.height / 2};
}

// Gives each test its own temporary folder and a captured, empty log, so tests can count log lines
// exactly. Names are appended to `dir` without a separator, so it must end in '/' for them to fall
// inside the folder that TearDown removes.
class PhotoFolderTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = platform::makeTempDir("stitchloft-photos-");
        gLog.clear();
        engine::setLogSink(&capture);
        engine::resetLogOnce();
    }
    void TearDown() override {
        engine::setLogSink(nullptr);
        fs::remove_all(dir);
    }
    // A folder of small photos (8 x 8), the clock stepping a second a photo from `start`.
    host::PhotoFolder folder(int w = 8, int h = 8) {
        host::PhotoFolder f(dir + "photos", dir + "thumbs", w, h);
        // The clock lives in the fixture, so all folders made here draw on the same run of seconds
        // and no two photos share a time unless a test sets another clock. The lambda holds
        // `this`: a folder must not outlive its test.
        f.setClock([this] { return clock_++; });
        return f;
    }
    std::string dir;
    std::time_t clock_ = 1798725600;  // 2026-12-31, some time of day
};

}  // namespace

// Three photos are kept a second apart, with shades 30, 70 and 110 for dresses 3, 7 and 11. The
// newest, listed first, is therefore dress 11, which the checks on the text and pixels below rely
// on.
TEST_F(PhotoFolderTest, KeptPhotosAreListedNewestFirstAndNameTheGameAndTheDress) {
    host::PhotoFolder f = folder();
    std::vector<std::string> kept;
    for (int dress : {3, 7, 11}) {
        game::Photo p;
        // keep() answers with an empty string on success and the reason on failure, so comparing
        // with "" prints the reason when the test fails.
        ASSERT_EQ(f.keep(flat(8, 8, static_cast<std::uint8_t>(dress * 10)), {dress}, &p), "");
        EXPECT_EQ(p.name.rfind("Stitch Loft 2026-", 0), 0u) << p.name;
        kept.push_back(p.name);
    }
    const std::vector<game::Photo> listed = f.list();
    ASSERT_EQ(listed.size(), 3u);
    EXPECT_EQ(listed[0].name, kept[2]);
    EXPECT_EQ(listed[2].name, kept[0]);
    // Inside: the game and the dress, and its small picture in the cache folder.
    std::map<std::string, std::string> text;
    for (auto& [k, v] : host::pngText(listed[0].file)) text[k] = v;
    EXPECT_EQ(text["Software"], "Stitch Loft");
    EXPECT_EQ(text["Dress"], "11");
    EXPECT_NE(text["Description"].find("dress 11"), std::string::npos);
    EXPECT_EQ(listed[0].thumbnail, dir + "thumbs/" + kept[2]);
    engine::PixelImage back;
    ASSERT_EQ(host::decodePng(listed[0].file, back), "");
    EXPECT_EQ(back.rgba, flat(8, 8, 110).rgba);
    // A photo the parent deletes in the folder is gone from the album.
    fs::remove(listed[1].file);
    // The file was removed behind the folder's back, so this holds only if list() looks at the
    // disk again and does not answer from memory.
    EXPECT_EQ(f.list().size(), 2u);
}

TEST_F(PhotoFolderTest, TwoCopiesTakingPhotosInTheSameSecondNeverOverwriteEachOther) {
    host::PhotoFolder a = folder(), b = folder();
    // Replaces the stepping clock from folder() with one that stands still, so the time alone
    // cannot tell the six photos apart.
    a.setClock([] { return std::time_t{1798725600}; });
    b.setClock([] { return std::time_t{1798725600}; });
    std::set<std::string> names;
    for (int i = 0; i < 3; ++i)
        for (host::PhotoFolder* f : {&a, &b}) {
            game::Photo p;
            ASSERT_EQ(f->keep(flat(8, 8, static_cast<std::uint8_t>(i)), {1}, &p), "");
            names.insert(p.name);
        }
    // A set swallows duplicates, so six names from three rounds of two folders means that no name
    // was given twice. The listing below also shows that one copy sees the photos of the other, as
    // both use the same folders.
    EXPECT_EQ(names.size(), 6u);
    EXPECT_EQ(a.list().size(), 6u);
}

TEST_F(PhotoFolderTest, ADamagedOrWrongSizedFileIsLeftOutWithOneLogLineAndKept) {
    host::PhotoFolder f = folder();
    ASSERT_EQ(f.keep(flat(8, 8, 1), {1}, nullptr), "");
    const std::string good = f.list()[0].file;
    // The stream is a temporary, closed at the end of the statement, so the whole text is on disk
    // before list() reads it.
    std::ofstream(dir + "photos/notes.png") << "not a picture";
    std::vector<std::uint8_t> bytes;
    // A valid picture 9 wide in a folder set up for 8 x 8: it decodes, so only the check of its
    // size can leave it out.
    ASSERT_EQ(host::encodePng(flat(9, 8, 5), {}, bytes), "");
    std::ofstream(dir + "photos/wide.png", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    ASSERT_EQ(host::encodePng(flat(8, 8, 5), {}, bytes), "");  // right size, cut short
    std::ofstream(dir + "photos/cut.png", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size() / 2));
    // Listing twice shows that the complaint is not repeated: three bad files over two rounds
    // would otherwise give six lines.
    for (int round = 0; round < 2; ++round) {
        const std::vector<game::Photo> listed = f.list();
        ASSERT_EQ(listed.size(), 1u);
        EXPECT_EQ(listed[0].file, good);
    }
    ASSERT_EQ(gLog.size(), 3u);  // one line a file, not one a listing
    for (const char* name : {"notes.png", "wide.png", "cut.png"}) {
        EXPECT_TRUE(std::any_of(gLog.begin(), gLog.end(),
                                [&](const std::string& l) { return l.find(name) != std::string::npos; }))
            << name;
        EXPECT_TRUE(fs::exists(dir + "photos/" + name)) << name;  // nothing lost
    }
}

TEST_F(PhotoFolderTest, AtMostFiveHundredAreKeptTheOldestGoingWithALogLine) {
    host::PhotoFolder f = folder();
    std::string first;
    // Runs once more than the limit, so exactly one photo has to go. The shade wraps round after
    // 255, which does no harm, since photos are told apart by name and not by content.
    for (int i = 0; i < game::kMostPhotos + 1; ++i) {
        game::Photo p;
        ASSERT_EQ(f.keep(flat(8, 8, static_cast<std::uint8_t>(i)), {1}, &p), "");
        if (i == 0) first = p.name;
    }
    const std::vector<game::Photo> listed = f.list();
    EXPECT_EQ(listed.size(), static_cast<std::size_t>(game::kMostPhotos));
    EXPECT_FALSE(fs::exists(dir + "photos/" + first));
    EXPECT_FALSE(fs::exists(dir + "thumbs/" + first));
    // A single line also proves that filling the folder up to the limit logs nothing.
    ASSERT_EQ(gLog.size(), 1u);
    EXPECT_NE(gLog[0].find(first), std::string::npos);
}

TEST_F(PhotoFolderTest, AFolderThatCannotBeMadeOrIsFullKeepsNothingAndSaysWhy) {
    // A folder under a plain file cannot be made, even by root.
    std::ofstream(dir + "file") << "x";
    host::PhotoFolder unmade(dir + "file/photos", dir + "thumbs", 8, 8);
    const std::string why = unmade.keep(flat(8, 8, 1), {1}, nullptr);
    EXPECT_NE(why.find("cannot be made"), std::string::npos) << why;

    // A full disk: no file may grow past a few bytes.
    host::PhotoFolder full = folder(64, 64);
    // Made beforehand, so that the failure under test is the writing of the file and not the
    // making of the folder.
    fs::create_directories(dir + "photos");
    struct rlimit saved {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // Passing the file size limit raises SIGXFSZ, which by default ends the process. With the
    // signal ignored the write fails with an error instead, which keep() can report.
    auto* oldHandler = signal(SIGXFSZ, SIG_IGN);
    struct rlimit tiny = saved;
    // Only the soft limit is lowered. The hard limit stays as it was, so the process may raise the
    // soft one again without special rights.
    tiny.rlim_cur = 100;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &tiny), 0);
    const std::string whyFull = full.keep(flat(64, 64, 1), {1}, nullptr);
    // The limit holds for the whole process, so it is lifted before the checks: otherwise a test
    // report written to a file could hit it too.
    setrlimit(RLIMIT_FSIZE, &saved);
    signal(SIGXFSZ, oldHandler);
    EXPECT_NE(whyFull.find("cannot be written"), std::string::npos) << whyFull;
    EXPECT_EQ(pngsIn(dir + "photos"), std::vector<std::string>{});  // no photo, no half-written file
}

TEST_F(PhotoFolderTest, ACopyKilledWhileWritingLeavesNoPartialPhoto) {
    fs::create_directories(dir + "photos");
    // The kill comes after 3, 10, 17, 24, 31 and 38 ms, so that the rounds have a chance to stop
    // the child at different points of its work.
    for (int round = 0; round < 6; ++round) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            host::PhotoFolder f(dir + "photos", dir + "thumbs", game::kPhotoWidth, game::kPhotoHeight);
            const engine::PixelImage photo = flat(game::kPhotoWidth, game::kPhotoHeight, 200);
            // The child never leaves this loop by itself. It must not return into the test, or a
            // second process would go on running the rest of the suite.
            for (;;) f.keep(photo, {1}, nullptr);
        }
        usleep(static_cast<useconds_t>(3000 + 7000 * round));
        // SIGKILL cannot be caught, so the child has no chance to tidy up: what is on disk is just
        // what it had got to.
        kill(child, SIGKILL);
        int status = 0;
        // Waits until the child is really gone, so that it cannot write during the next round or
        // the checks, and leaves no zombie behind.
        waitpid(child, &status, 0);
    }
    host::PhotoFolder f = folder(game::kPhotoWidth, game::kPhotoHeight);
    for (const std::string& name : pngsIn(dir + "photos")) {
        if (name[0] == '.') continue;  // a killed copy's temporary file, never listed
        engine::PixelImage p;
        EXPECT_EQ(host::decodePng(dir + "photos/" + name, p), "") << name;
        EXPECT_EQ(p.width, game::kPhotoWidth) << name;
    }
    f.list();
    // Temporary files left by the killed copies must be passed over silently, while a partial
    // photo under a final name would have been logged here as damaged.
    EXPECT_EQ(gLog, std::vector<std::string>{});
}

// --- the camera and the album in the game

class AlbumTest : public CustomerSceneTest {
  protected:
    void SetUp() override {
        // The base goes first: the store, renderer and game values set below would otherwise be
        // open to whatever it resets.
        CustomerSceneTest::SetUp();
        dir = platform::makeTempDir("stitchloft-album-");
        photos = std::make_unique<host::PhotoFolder>(dir + "photos", dir + "thumbs", game::kPhotoWidth,
                                                     game::kPhotoHeight);
        clock_ = 1798725600;
        photos->setClock([this] { return clock_++; });
        // The game gets a plain pointer, while the fixture keeps ownership. TearDown takes the
        // pointer back before `photos` is destroyed.
        game::setPhotoStore(photos.get());
        engine::Director::instance().setRenderer(&renderer);
        gLog.clear();
        engine::setLogSink(&capture);
        game::STORE_FACE = 2;
        game::STORE_BODY = 1;
        game::STORE_WEAR = 7;
    }
    void TearDown() override {
        // The order matters: the log is released first, then the scenes are taken down while the
        // renderer and photo store are still in place, and the folder on disk goes last.
        engine::setLogSink(nullptr);
        CustomerSceneTest::TearDown();
        engine::Director::instance().setRenderer(nullptr);
        game::setPhotoStore(nullptr);
        fs::remove_all(dir);
    }
    // Finds the first visible button in drawing order with this normal picture, or null. The type
    // name is tested before the cast, so normalPicture() is not called on another kind of node.
    engine::Button* button(const std::string& picture) const {
        return static_cast<engine::Button*>(find(running(), [&](Node* n) {
            return std::string(n->typeName()) == "Button" &&
                   static_cast<engine::Button*>(n)->normalPicture() == picture && n->isVisibleInTree();
        }));
    }
    void press(const std::string& picture) {
        engine::Button* b = button(picture);
        // A failed ASSERT leaves only this helper, not the test that called it, so the test
        // carries on after a missing button.
        ASSERT_NE(b, nullptr) << picture;
        // The tap goes to a place on the canvas, not to the button found: if something lies over
        // that point, it may take the touch instead.
        tap(centreOf(b));
    }
    // The dress-up in its backdrop step.
    void backdropStep() {
        engine::Director::instance().runWithScene(game::DressUp::scene());
        wait(0.5);
        press("BTN_Next.png");
        wait(1.1);
    }
    void openAlbum() {
        engine::Director::instance().runWithScene(game::Album::scene());
        frames(1);
    }
    // The album is the first child of its scene. The cast is unchecked, so call this only while
    // the album is the running scene.
    game::Album* album() const { return static_cast<game::Album*>(running()->getChildren()[0]); }

    std::string dir;
    std::unique_ptr<host::PhotoFolder> photos;
    platform::HeadlessRenderer renderer;
    std::time_t clock_ = 0;
};

TEST_F(AlbumTest, TheCameraStandsBesideTheBackdropButtonOnlyInTheBackdropStep) {
    engine::Director::instance().runWithScene(game::DressUp::scene());
    frames(1);
    Node* camera = findPicture(running(), "BTN_Camera.png");
    ASSERT_NE(camera, nullptr);
    EXPECT_EQ(camera->getPosition(), engine::kParked);
    press("BTN_Next.png");
    frames(1);
    const Vec2 backdropButton = findPicture(running(), "BG_BTN.png")->getPosition();
    // Same height as the backdrop button and 120 to its left. The camera is parked both before
    // this step and after it.
    EXPECT_EQ(camera->getPosition(), (backdropButton + Vec2{-120, 0}));
    EXPECT_EQ(camera->getScaleY(), game::SCALE_Y);
    wait(1.1);
    press("BTN_Next.png");  // the farewell
    frames(1);
    EXPECT_EQ(camera->getPosition(), engine::kParked);
}

TEST_F(AlbumTest, EachPressKeepsOnePhotoWithTheShutterOnlyWhenSoundIsOn) {
    backdropStep();
    // Called only to empty the record, so that effects from the way here are not counted with the
    // first photo.
    effects();
    for (int music : {1, 0}) {
        game::MUSIC = music;
        press("BTN_Camera.png");
        const std::vector<std::string> played = effects();
        // `music` doubles as the expected count: one shutter with sound on, none with it off. The
        // photo itself is kept both times, which is why two are listed below.
        EXPECT_EQ(std::count(played.begin(), played.end(), "Shutter.mp3"), music) << music;
        frames(1);
        EXPECT_NE(findPicture(running(), "Photo_Flash.png"), nullptr);
        wait(0.5);
        EXPECT_EQ(findPicture(running(), "Photo_Flash.png"), nullptr);  // the flash is gone
    }
    const std::vector<game::Photo> kept = photos->list();
    ASSERT_EQ(kept.size(), 2u);
    // The framed copy of the last one slides in, then away.
    EXPECT_NE(findPicture(running(), kept[0].name), nullptr);
    wait(2.0);
    EXPECT_EQ(findPicture(running(), kept[0].name), nullptr);
    EXPECT_EQ(running()->sceneClass(), "DressUp");
    EXPECT_EQ(gLog, std::vector<std::string>{});
}

TEST_F(AlbumTest, TheHeadlessPhotoShowsTheBackdropWhereTheButtonsAre) {
    backdropStep();
    press("BTN_Camera.png");
    const std::vector<game::Photo> kept = photos->list();
    ASSERT_EQ(kept.size(), 1u);
    engine::PixelImage photo, backdrop;
    ASSERT_EQ(host::decodePng(kept[0].file, photo), "");
    ASSERT_EQ(host::decodePng(STITCHLOFT_BINARY_DIR "/archive_src/DU_BG_1.png", backdrop), "");
    // Where Back and Next are on screen (y 864 from the bottom: row 159 from the top), the backdrop.
    for (int x : {60, 708}) {
        // Row 159 is 1023 - 864, as rows count from the top and y from the bottom. For x 60 the
        // pixel starts at byte (159 * 768 + 60) * 4 = 488688.
        const std::size_t at = (159u * 768 + static_cast<std::size_t>(x)) * 4;
        // Compares red, green and blue only, allowing a difference of 4 levels in each.
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(photo.rgba[at + c], backdrop.rgba[at + c], 4) << "x " << x << " channel " << c;
    }
}

TEST_F(AlbumTest, APhotoThatCannotBeKeptShakesTheCameraLogsWhyAndTheGamePlaysOn) {
    std::ofstream(dir + "file") << "x";
    // The parent of the photo folder is a plain file, so the folder cannot be made and every
    // keep() fails.
    host::PhotoFolder unwritable(dir + "file/photos", dir + "thumbs", game::kPhotoWidth, game::kPhotoHeight);
    game::setPhotoStore(&unwritable);
    backdropStep();
    press("BTN_Camera.png");
    Node* camera = findPicture(running(), "BTN_Camera.png");
    frames(3);
    EXPECT_NE(camera->getRotation(), 0);  // shaking
    ASSERT_EQ(gLog.size(), 1u);
    EXPECT_NE(gLog[0].find("not kept"), std::string::npos) << gLog[0];
    wait(1.0);
    EXPECT_EQ(camera->getRotation(), 0);
    press("BTN_Next.png");
    // DressUp is itself the running scene, so it is cast directly, unlike the album and the title,
    // which are first children of theirs. Reaching step 3 shows that the failed photo did not
    // block Next.
    EXPECT_EQ(static_cast<game::DressUp*>(running())->step(), 3);
}

TEST_F(AlbumTest, TheAlbumShowsThumbnailsNewestFirstAndMakesOnlyTheRowsNearTheView) {
    for (int i = 0; i < 4; ++i) ASSERT_EQ(photos->keep(flat(768, 1024, static_cast<std::uint8_t>(40 * i)), {i + 1}, nullptr), "");
    openAlbum();
    const std::vector<game::Photo> listed = photos->list();
    ASSERT_EQ(album()->photos().size(), 4u);
    // Frame i holds the i-th newest, left to right, top row first.
    for (std::size_t i = 0; i < listed.size(); ++i) {
        // A frame's tag is its photo's index in the listing, and the frame's first child is the
        // thumbnail.
        Node* frame = find(running(), [&](Node* n) { return n->dumpPicture() == "Photo_Frame.png" && n->getTag() == static_cast<int>(i); });
        ASSERT_NE(frame, nullptr) << i;
        EXPECT_EQ(frame->getChildren()[0]->dumpPicture(), listed[i].name);
    }
    EXPECT_LT(centreOf(findPicture(running(), listed[0].name)).x, centreOf(findPicture(running(), listed[1].name)).x);
    // Photo 2 stands higher than photo 3 since y grows upwards, so a new row starts at index 3.
    // With photo 1 to the right of photo 0, that means three photos to a row.
    EXPECT_GT(centreOf(findPicture(running(), listed[2].name)).y, centreOf(findPicture(running(), listed[3].name)).y);
}

// 500 photos on the wall (one small picture for all): only the rows near the view are made, as it scrolls.
class ManyPhotos : public game::PhotoStore {
  public:
    explicit ManyPhotos(std::string thumb) : thumb_(std::move(thumb)) {}
    // Any text other than an empty one means that the photo was not kept.
    std::string keep(const engine::PixelImage&, const game::PhotoCaption&, game::Photo*) override { return "no"; }
    std::vector<game::Photo> list() override {
        std::vector<game::Photo> out;
        // All entries share one real picture, for the full file as well as the thumbnail, so no
        // photos need to be written. Only the names differ, from p0.png upwards.
        for (int i = 0; i < game::kMostPhotos; ++i) out.push_back({"p" + std::to_string(i) + ".png", thumb_, thumb_});
        return out;
    }
    std::string remove(const game::Photo&) override { return ""; }

  private:
    std::string thumb_;
};

TEST_F(AlbumTest, FiveHundredPhotosMakeOnlyTheRowsNearTheViewAsItScrolls) {
    ManyPhotos many(STITCHLOFT_BINARY_DIR "/resources/Photo_Frame.png");
    game::setPhotoStore(&many);
    openAlbum();
    // At three to a row, 500 photos would fill 167 rows, so a bound of 4 fails as soon as the wall
    // is built whole.
    EXPECT_LE(album()->rowsMade(), 4u);
    EXPECT_NE(findPicture(running(), "Photo_Frame.png"), nullptr);
    album()->wall()->jumpToBottom();
    frames(2);
    EXPECT_LE(album()->rowsMade(), 4u);
    Node* last = find(running(), [](Node* n) { return n->dumpPicture() == "Photo_Frame.png" && n->getTag() == game::kMostPhotos - 1; });
    EXPECT_NE(last, nullptr);
    // The first frame has to be gone, not just out of sight: rows left behind are dropped as new
    // ones are made.
    EXPECT_EQ(find(running(), [](Node* n) { return n->dumpPicture() == "Photo_Frame.png" && n->getTag() == 0; }), nullptr);
}

TEST_F(AlbumTest, AnEmptyAlbumShowsTheEmptyFrameAndNothingToRead) {
    openAlbum();
    EXPECT_NE(findPicture(running(), "Album_Empty.png"), nullptr);
    // dumpText() is null for a node without text, so this searches the whole scene for a single
    // node with words on it.
    EXPECT_EQ(find(running(), [](Node* n) { return n->dumpText() != nullptr; }), nullptr);
    engine::Director::instance().getEventDispatcher().keyReleased(engine::KeyCode::Back);
    wait(0.6);
    EXPECT_EQ(runningClass(), "HelloWorld");
}

TEST_F(AlbumTest, ATapShowsThePhotoFullScreenAndBackPutsItBack) {
    ASSERT_EQ(photos->keep(flat(768, 1024, 90), {2}, nullptr), "");
    openAlbum();
    press("Photo_Frame.png");
    ASSERT_TRUE(album()->showingPhoto());
    wait(0.5);
    // This may well be the thumbnail, which bears the same name. It serves only to give the
    // picture's name for the search below, where the content width of 768 picks out the large one.
    Node* full = findPicture(running(), photos->list()[0].name);
    // the full photo over most of the screen (the thumbnail stays in its frame beneath)
    Node* big = find(running(), [&](Node* n) {
        return n->dumpPicture() == full->dumpPicture() && n->getContentSize().width == 768;
    });
    ASSERT_NE(big, nullptr);
    // 768 * 0.78 is 599.04, so the photo must appear about 599 wide, give or take 1.
    EXPECT_NEAR(big->getWorldBoundingBox().size.width, 768 * 0.78f, 1);
    press("BTN_Back.png");  // the view's own Back, drawn on top
    EXPECT_FALSE(album()->showingPhoto());
    wait(0.5);
    EXPECT_EQ(runningClass(), "Album");
    EXPECT_EQ(findPicture(running(), "Popup_BG.png"), nullptr);
}

TEST_F(AlbumTest, RemovingAPhotoTakesTheParentalGate) {
    ASSERT_EQ(photos->keep(flat(768, 1024, 90), {2}, nullptr), "");
    ASSERT_EQ(photos->keep(flat(768, 1024, 30), {3}, nullptr), "");
    const std::string newest = photos->list()[0].name;
    // The wrong answer goes first, while both photos are there; the right one then takes the count
    // from 2 to 1. The album is opened afresh for each.
    for (bool right : {false, true}) {
        openAlbum();
        press("Photo_Frame.png");
        wait(0.5);
        press("BTN_Remove.png");
        wait(0.6);
        auto* gate = static_cast<game::PhotoGate*>(find(running(), [](Node* n) { return dynamic_cast<game::PhotoGate*>(n) != nullptr; }));
        ASSERT_NE(gate, nullptr);
        EXPECT_EQ(photos->list().size(), 2u);  // nothing yet
        // The first three entries of digitOrder() are the code, in the order to tap them. The
        // fourth is used as a wrong digit.
        const std::vector<int> code(gate->digitOrder().begin(), gate->digitOrder().begin() + 3);
        const int decoy = gate->digitOrder()[3];
        for (int digit : right ? code : std::vector<int>{decoy}) {
            // Keys are matched by their tag, which holds the digit, so the test does not depend on
            // where each key stands.
            for (engine::Button* key : gate->keys())
                if (key->getTag() == digit) tap(centreOf(key));
        }
        wait(1.2);
        EXPECT_EQ(photos->list().size(), right ? 1u : 2u) << right;
    }
    // The frame pressed was the first one drawn, that of the newest photo, so it is this photo and
    // not the older one that must be missing.
    EXPECT_NE(photos->list()[0].name, newest);
    EXPECT_EQ(runningClass(), "Album");
}

TEST_F(AlbumTest, TheTitlesAlbumButtonCoversNothingOfTheTitleOnEveryProfile) {
    for (float scaleY : {1.0f, 0.75f, 0.65f}) {
        // Set before the scene is made, so that the title is laid out for this profile from the
        // start.
        game::SCALE_Y = scaleY;
        engine::Director::instance().runWithScene(game::HelloWorld::scene());
        wait(6);  // the title has landed
        Node* albumButton = findPicture(running(), "BTN_Album.png");
        ASSERT_NE(albumButton, nullptr);
        const engine::Rect box = albumButton->getWorldBoundingBox();
        EXPECT_GE(box.minX(), 0);
        EXPECT_LE(box.maxY(), 1024);
        auto* title = static_cast<game::HelloWorld*>(running()->getChildren()[0]);
        for (Node* n : title->getChildren()) {
            // the backdrop, and the gate's layer (empty while the gate is closed)
            if (!n || n == albumButton || n->dumpPicture() == "MainBg1.png" ||
                (n->getChildrenCount() == 0 && n->dumpPicture().empty()))
                continue;
            // Every other child must stay clear of the button's box. World boxes are compared, so
            // scaling by the profile is taken into account.
            EXPECT_FALSE(box.intersectsRect(n->getWorldBoundingBox()))
                << n->dumpPicture() << " at SCALE_Y " << scaleY;
        }
        press("BTN_Album.png");
        wait(0.6);
        EXPECT_EQ(runningClass(), "Album") << scaleY;
        // Clears the director, so the next profile does not start from the album opened in this
        // round.
        engine::Director::instance().reset();
    }
}
