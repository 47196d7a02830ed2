// The desktop host: safe unpacking of the resource archive (good, wrong password, truncated, hostile), the
// unzip-finished callback on the main thread, the back key and the outside pages.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <thread>

#include "game/bridge/Host.h"
#include "host/desktop/HostActivity.h"
#include "host/desktop/Unpack.h"
#include "test_app_fixture.h"

namespace {

namespace fs = std::filesystem;
constexpr const char* kUnzipSig = "(Ljava/lang/String;Ljava/lang/String;)V";
// Also the text that the tests search messages and log lines for, so it must not occur there by
// chance.
constexpr const char* kPassword = "test-archive-password";

// For a link, data holds the path the link points to.
struct Entry {
    std::string name, data;
    bool link = false;
};

// Writes an AES-256 zip of the entries (links as Unix symbolic links).
void makeZip(const std::string& path, const std::vector<Entry>& entries, const char* password = kPassword) {
    // The function returns void because ASSERT macros need that. A failed one leaves only this
    // function, and the calling test goes on.
    int err = 0;
    // ZIP_TRUNCATE discards an archive already at this path, which lets a test write a second
    // version over the first.
    zip_t* za = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    ASSERT_NE(za, nullptr);
    for (const Entry& e : entries) {
        // With a last argument of 0 libzip neither copies nor frees the bytes. They are read in
        // zip_close, so the entries must live until then; a temporary list in the caller's
        // expression does.
        zip_source_t* src = zip_source_buffer(za, e.data.data(), e.data.size(), 0);
        zip_int64_t idx = zip_file_add(za, e.name.c_str(), src, ZIP_FL_ENC_UTF_8);
        ASSERT_GE(idx, 0) << e.name;
        // A null password leaves the entries unencrypted.
        if (password) {
            ASSERT_EQ(zip_file_set_encryption(za, idx, ZIP_EM_AES_256, password), 0);
        }
        // Zip keeps the Unix mode in the upper 16 bits of the external attributes, hence the
        // shift. S_IFLNK there is what turns an ordinary entry into a symbolic link.
        if (e.link) zip_file_set_external_attributes(za, idx, 0, ZIP_OPSYS_UNIX, (S_IFLNK | 0777u) << 16);
    }
    // Nothing is written to the path before this call, so a write error shows up here.
    ASSERT_EQ(zip_close(za), 0);
}

// A file that cannot be opened gives an empty string, so comparing with known content also fails
// when the file is gone.
std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Every path under a folder, relative to it.
std::set<std::string> tree(const fs::path& root) {
    // Folders and dot files are listed too, which makes leftover temporary folders visible. Only
    // names are compared, so content needs its own check.
    std::set<std::string> out;
    for (auto& e : fs::recursive_directory_iterator(root)) out.insert(fs::relative(e.path(), root).string());
    return out;
}

// Every test starts with an Archive folder holding one earlier file, old.png. Whether it survives
// shows if an unpack replaced the folder or left it alone.
class UnpackTest : public ::testing::Test {
  protected:
    void SetUp() override {
        root = platform::makeTempDir("sl-unpack-");
        // The folder paths end in a slash, so the tests can append names directly.
        data = root + "data/";
        fs::create_directories(data + "Archive");
        std::ofstream(data + "Archive/old.png") << "earlier";
        archive = root + "Archive.zip";
    }
    void TearDown() override { fs::remove_all(root); }
    std::string root, data, archive;
};

TEST_F(UnpackTest, GoodArchiveReplacesTheFolderOnceThenIsRemembered) {
    makeZip(archive, {{"a.png", "AAAA"}, {"sub/b.plist", "<plist/>"}, {"./c.mp3", "mp3"}});
    auto r = host::unpackArchive(archive, kPassword, data);
    ASSERT_EQ(r.status, host::UnpackStatus::Unpacked) << r.message;
    // Only files are counted: the folder sub, which exists just because of b.plist, is not.
    EXPECT_EQ(r.files, 3u);
    EXPECT_EQ(slurp(data + "Archive/a.png"), "AAAA");
    EXPECT_EQ(slurp(data + "Archive/sub/b.plist"), "<plist/>");
    EXPECT_EQ(slurp(data + "Archive/c.mp3"), "mp3");
    EXPECT_FALSE(fs::exists(data + "Archive/old.png")) << "the folder holds exactly the archive";
    // The dot file is the unpacker's own addition. The whole listing is compared, so a temporary
    // folder left beside Archive would fail here too.
    EXPECT_EQ(tree(data), (std::set<std::string>{"Archive", "Archive/.stitchloft-archive", "Archive/a.png",
                                                 "Archive/c.mp3", "Archive/sub", "Archive/sub/b.plist"}));

    EXPECT_EQ(host::unpackArchive(archive, kPassword, data).status, host::UnpackStatus::AlreadyUnpacked);
    // Same path, different content: the path alone must not make an archive count as already
    // unpacked.
    makeZip(archive, {{"a.png", "BBBB"}});
    EXPECT_EQ(host::unpackArchive(archive, kPassword, data).status, host::UnpackStatus::Unpacked)
        << "a changed archive is unpacked again";
    EXPECT_EQ(slurp(data + "Archive/a.png"), "BBBB");
}

TEST_F(UnpackTest, FailuresLeaveEarlierFilesAndNothingElse) {
    // make receives the archive path and prepares the broken input there; status is the result
    // expected for it.
    struct Case {
        const char* what;
        std::function<void(const std::string&)> make;
        std::string password;
        host::UnpackStatus status;
    };
    const std::vector<Case> cases = {
        {"wrong password",
         [](auto& p) {
             // The archive itself is good here; only the password given to the unpacker differs.
             makeZip(p, {{"a.png", "A"}});
         },
         "not-it", host::UnpackStatus::WrongPassword},
        {"truncated",
         [](auto& p) {
             makeZip(p, {{"a.png", std::string(5000, 'x')}, {"b.png", "B"}});
             // A zip keeps its directory at the end of the file, so cutting off the second half
             // removes it.
             fs::resize_file(p, fs::file_size(p) / 2);
         },
         kPassword, host::UnpackStatus::Broken},
        {"garbage", [](auto& p) { std::ofstream(p) << "not a zip at all"; }, kPassword,
         host::UnpackStatus::Broken},
        {"missing", [](auto&) {}, kPassword, host::UnpackStatus::Missing},
        {"parent",
         [](auto& p) {
             // A harmless entry comes first, to show that a refusal leaves nothing of the good
             // entries behind either.
             makeZip(p, {{"ok.png", "1"}, {"../evil.png", "E"}});
         },
         kPassword, host::UnpackStatus::Refused},
        {"nested parent",
         [](auto& p) {
             // The path goes down one folder and up two, so it ends outside even though it does
             // not begin with two dots.
             makeZip(p, {{"a/../../evil.png", "E"}});
         },
         kPassword, host::UnpackStatus::Refused},
        {"absolute",
         [](auto& p) {
             makeZip(p, {{"/tmp/evil.png", "E"}});
         },
         kPassword, host::UnpackStatus::Refused},
        {"backslash",
         [](auto& p) {
             // The entry's name holds a single backslash. On Unix that is an ordinary character,
             // but elsewhere it separates folders, so the name is refused.
             makeZip(p, {{"..\\evil.png", "E"}});
         },
         kPassword, host::UnpackStatus::Refused},
        {"link",
         [](auto& p) {
             // The third field makes this a link to a file outside the folder.
             makeZip(p, {{"l.png", "/etc/passwd", true}});
         },
         kPassword, host::UnpackStatus::Refused},
    };
    for (const Case& c : cases) {
        // Each case begins without an archive; the missing case relies on this, as its make does
        // nothing.
        fs::remove(archive);
        c.make(archive);
        // Taken after make, so the archive file is part of the picture and only the unpacker's
        // changes would show.
        const auto before = tree(root);
        auto r = host::unpackArchive(archive, c.password, data);
        EXPECT_EQ(r.status, c.status) << c.what << ": " << r.message;
        EXPECT_NE(r.message.find(archive), std::string::npos) << c.what << " names the archive";
        EXPECT_EQ(r.message.find(c.password), std::string::npos) << c.what << " never shows the password";
        // The listing below compares names only, so the earlier file's content is checked here.
        EXPECT_EQ(slurp(data + "Archive/old.png"), "earlier") << c.what;
        EXPECT_EQ(tree(root), before) << c.what << ": nothing written, no temporary folder left";
    }
}

TEST_F(UnpackTest, SizeBoundsStopArchiveBombs) {
    // A hundred thousand equal bytes compress to very little, so a bound on the size of the
    // archive file would not catch this entry.
    makeZip(archive, {{"big.png", std::string(100000, 'z')}});
    host::UnpackLimits small;
    small.maxFileBytes = 1000;
    EXPECT_EQ(host::unpackArchive(archive, kPassword, data, small).status, host::UnpackStatus::TooLarge);
    // Each file is under the 1000 byte limit still set for single files, but together they make
    // 1200 and break the limit on the total.
    makeZip(archive, {{"a.png", std::string(600, 'a')}, {"b.png", std::string(600, 'b')}});
    small.maxTotalBytes = 1000;
    EXPECT_EQ(host::unpackArchive(archive, kPassword, data, small).status, host::UnpackStatus::TooLarge);
    EXPECT_EQ(slurp(data + "Archive/old.png"), "earlier");
}

TEST_F(UnpackTest, MissingOrDamagedUnpackedFilesAreUnpackedAgainAnIntactFolderIsNot) {
    // (Encrypted entries under 20 bytes carry no checksum: a.png is longer.)
    const std::string picture = "PNG picture, 27 bytes long.", damaged = "PNG picture, 27 bytes long!";
    // The folder sub has an entry of its own here, so it can be reported missing by name.
    makeZip(archive, {{"a.png", picture}, {"sub/", ""}, {"sub/b.plist", "<plist/>"}});
    ASSERT_EQ(host::unpackArchive(archive, kPassword, data).status, host::UnpackStatus::Unpacked);
    const fs::path a = data + "Archive/a.png";
    // damage changes the unpacked folder and says is the part of the message that must name the
    // reason. Every case starts from an intact folder, because the unpack in the round before has
    // repaired it.
    struct Case {
        const char* what;
        std::function<void()> damage;
        const char* says;
    };
    const std::vector<Case> cases = {
        {"deleted", [&] { fs::remove(a); }, "'a.png' is missing"},
        {"emptied", [&] { fs::resize_file(a, 0); }, "'a.png' has 0 bytes, not 27"},
        {"same size, other bytes", [&] { std::ofstream(a, std::ios::binary) << damaged; },
         "'a.png' is damaged"},
        {"a folder in its place",
         [&] {
             fs::remove(a);
             fs::create_directory(a);
         },
         "'a.png' is not a file"},
        {"its folder deleted", [&] { fs::remove_all(data + "Archive/sub"); }, "'sub' is missing"},
    };
    for (const Case& c : cases) {
        // The archive is unchanged, so only the check of the unpacked files can lead to a new
        // unpack.
        c.damage();
        auto r = host::unpackArchive(archive, kPassword, data);
        EXPECT_EQ(r.status, host::UnpackStatus::Unpacked) << c.what << ": " << r.message;
        EXPECT_NE(r.message.find(c.says), std::string::npos) << c.what << ": " << r.message;
        // The content has to be back, not just the file: one case leaves a file of the right size
        // with a wrong last byte.
        EXPECT_EQ(slurp(a), picture) << c.what;
        EXPECT_EQ(slurp(data + "Archive/sub/b.plist"), "<plist/>") << c.what;
    }
    // Intact: nothing is written (the file is the same one, not a new copy).
    struct stat before, after;
    // The inode number identifies the file itself. An unpack builds new files, so equal numbers
    // before and after mean that this one was left in place.
    ASSERT_EQ(::stat(a.c_str(), &before), 0);
    EXPECT_EQ(host::unpackArchive(archive, kPassword, data).status, host::UnpackStatus::AlreadyUnpacked);
    ASSERT_EQ(::stat(a.c_str(), &after), 0);
    EXPECT_EQ(before.st_ino, after.st_ino);
    // Beyond the checksum budget only sizes are compared.
    std::ofstream(a, std::ios::binary) << damaged;
    host::UnpackLimits sizesOnly;
    // With nothing left for checksums, the file with the wrong last byte passes on its 27 bytes.
    // Under the default limits the same damage led to a new unpack above.
    sizesOnly.maxCheckedBytes = 0;
    EXPECT_EQ(host::unpackArchive(archive, kPassword, data, sizesOnly).status,
              host::UnpackStatus::AlreadyUnpacked);
}

TEST_F(UnpackTest, LeftoversOfAStoppedUnpackGoButNeverThoseOfOneStillRunning) {
    makeZip(archive, {{"a.png", "AAAA"}});
    ASSERT_EQ(host::unpackArchive(archive, kPassword, data).status, host::UnpackStatus::Unpacked);
    // One leftover of each kind: a half-filled folder for new files and one for the old files
    // moved aside. The names matter, since the unpacker recognises its own folders by them.
    const std::string running = data + ".Archive.unpack-Running", killed = data + ".Archive.old-Killed";
    fs::create_directories(running + "/sub");
    std::ofstream(running + "/sub/x.png") << "half";
    fs::create_directories(killed + "/Archive");

    // Another copy of the game holds the folder's lock while it unpacks: this one waits and touches nothing.
    const int other = ::open(data.c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(other, 0);
    // flock belongs to the open file description and not to the process, so this second descriptor
    // blocks the unpacker just as another running copy would.
    ASSERT_EQ(::flock(other, LOCK_EX), 0);
    // Set before the call, so the wait for the lock ends with Cancelled instead of hanging the
    // test.
    std::atomic<bool> cancel{true};
    EXPECT_EQ(host::unpackArchive(archive, kPassword, data, {}, &cancel).status,
              host::UnpackStatus::Cancelled);
    cancel = false;
    // Atomic because it is read while the thread runs. The result itself is read only after join,
    // so it needs no protection.
    std::atomic<bool> finished{false};
    host::UnpackResult waited;
    // Runs on its own thread because the call blocks until the lock is released.
    std::thread second([&] {
        waited = host::unpackArchive(archive, kPassword, data, {}, &cancel);
        finished = true;
    });
    // Time enough for the call to reach the lock, and to do harm if it did not wait for it.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(finished.load()) << "waits for the other copy";
    EXPECT_TRUE(fs::exists(running + "/sub/x.png"));
    EXPECT_TRUE(fs::exists(killed));
    ::close(other);  // the other copy is gone (it would have removed its folder; it was killed)
    // Closing the descriptor released the lock, so the waiting call can finish and join returns.
    second.join();
    // The first unpack is still intact, so the waiting call has only the two leftover folders to
    // clear.
    EXPECT_EQ(waited.status, host::UnpackStatus::AlreadyUnpacked) << waited.message;
    EXPECT_NE(waited.message.find("removed 2 folder(s)"), std::string::npos) << waited.message;
    EXPECT_EQ(tree(data), (std::set<std::string>{"Archive", "Archive/.stitchloft-archive", "Archive/a.png"}));
}

TEST_F(UnpackTest, AnOldFolderLosesItsUnpackedArchiveAndNothingElse) {
    makeZip(archive, {{"a.png", "AAAA"}});
    ASSERT_EQ(host::unpackArchive(archive, kPassword, data).status, host::UnpackStatus::Unpacked);
    fs::create_directories(data + ".Archive.unpack-Killed");
    std::ofstream(data + "store.txt") << "progress";
    // Two folders are counted: Archive and the leftover one. The player's progress beside them
    // must stay.
    EXPECT_EQ(host::removeUnpacked(data), 2);
    EXPECT_EQ(tree(data), (std::set<std::string>{"store.txt"}));
    // An Archive/ folder the unpacker did not make is not its to remove.
    fs::create_directories(data + "Archive");
    std::ofstream(data + "Archive/mine.png") << "someone's";
    // This Archive folder was made by hand and lacks what the unpacker leaves in its own, so
    // nothing is removed.
    EXPECT_EQ(host::removeUnpacked(data), 0);
    EXPECT_TRUE(fs::exists(data + "Archive/mine.png"));
}

TEST_F(UnpackTest, HostileNamesAreRefusedWithShortTrueMessages) {
    // Two thousand one-letter folders: no single name is long, but the nesting is.
    std::string deep;
    for (int i = 0; i < 2000; ++i) deep += "d/";
    struct Case {
        std::string name, says;
    };
    // The first name has 304 bytes, over the 255 a file name may have. In the last case no part
    // exceeds 204, but the whole path comes to 1209 bytes.
    const std::vector<Case> cases = {
        {std::string(300, 'n') + ".png", "longer than 255 bytes"},
        {deep + "x.png", "lies 2000 folders deep"},
        {std::string(200, 'p') + "/" + std::string(200, 'q') + "/" + std::string(200, 'r') + "/" +
             std::string(200, 's') + "/" + std::string(200, 't') + "/" + std::string(200, 'u') + ".png",
         "too long a name"},
    };
    for (const Case& c : cases) {
        makeZip(archive, {{"ok.png", "1"}, {c.name, "E"}});
        auto r = host::unpackArchive(archive, kPassword, data);
        EXPECT_EQ(r.status, host::UnpackStatus::Refused) << c.says;
        EXPECT_NE(r.message.find(c.says), std::string::npos) << r.message;
        // The refusal must give the real reason and not blame a repeated name.
        EXPECT_EQ(r.message.find("appears twice"), std::string::npos) << r.message;
        // The message may be at most 159 bytes longer than the archive's path, although the deep
        // name alone has 4005. Names must therefore be shortened before they are shown.
        EXPECT_LT(r.message.size(), archive.size() + 160) << r.message;
        EXPECT_EQ(slurp(data + "Archive/old.png"), "earlier");
    }
    // Shown names never break a line or a character.
    EXPECT_EQ(host::shownName("a\nb"), "'a\\x0ab'");
    // Each accented letter takes two bytes in UTF-8, c3 then a9, so a hundred of them make the 200
    // bytes reported below.
    std::string accents;
    for (int i = 0; i < 100; ++i) accents += "\xc3\xa9";
    const std::string shown = host::shownName(accents);
    EXPECT_NE(shown.find("(200 bytes)"), std::string::npos) << shown;
    for (std::size_t i = 0; i < shown.size(); ++i) {
        // Plain char may be signed, and then a byte such as a9 would never equal the constant;
        // hence the cast.
        const auto byte = [&shown](std::size_t at) { return static_cast<unsigned char>(shown[at]); };
        // Each second byte needs its first one before it, and further down each first byte needs
        // its second one after it. Together they catch a cut on either side of the shortened part.
        if (byte(i) == 0xa9) {
            EXPECT_TRUE(i > 0 && byte(i - 1) == 0xc3) << "cut inside a character at " << i;
        }
        if (byte(i) == 0xc3) {
            EXPECT_TRUE(i + 1 < shown.size() && byte(i + 1) == 0xa9) << "cut inside a character at " << i;
        }
    }
}

TEST(SafeEntryPath, CleansOrRefuses) {
    // Dot parts, doubled slashes and a trailing slash are dropped, so one file cannot go by
    // several names.
    const std::pair<const char*, const char*> ok[] = {
        {"a/b.png", "a/b.png"}, {"./a//b.png", "a/b.png"}, {"dir/", "dir"}};
    for (auto [in, out] : ok) {
        std::string clean;
        EXPECT_TRUE(host::safeEntryPath(in, clean)) << in;
        EXPECT_EQ(clean, out);
    }
    // Two of these, a/.. and a/../b, would not leave the folder, yet they are refused as well: any
    // part made of two dots is enough.
    for (const char* bad : {"", "/a", "..", "a/..", "a/../b", "C:/x", "a\\b"}) {
        std::string clean;
        EXPECT_FALSE(host::safeEntryPath(bad, clean)) << bad;
    }
}

TEST(WebAddress, OnlyHttpAndHttps) {
    // The scheme may be written in capitals, and a path is not required.
    for (const char* good : {"https://example.org/rate", "http://example.org", "HTTPS://Example.org/?a=b"})
        EXPECT_TRUE(host::isWebAddress(good)) << good;
    // Besides other schemes the list has addresses without a host, with a space or a line break,
    // and with a leading dash, which a program could take for an option.
    for (const char* bad : {"", "file:///etc/passwd", "javascript:alert(1)", "https://", "https://a b",
                            "-https://x", "https:///x", "ftp://x", "https://x\n"})
        EXPECT_FALSE(host::isWebAddress(bad)) << bad;
}

// The host as the desktop program installs it, with its own resource folder.
class DesktopHostTest : public ShellTest {
  protected:
    void SetUp() override {
        ShellTest::SetUp();
        res = platform::makeTempDir("sl-host-res-");
        // The rate page is a web address and the page for more games is deliberately not, so one
        // settings file serves both outcomes.
        std::ofstream(res + "settings.ini")
            << "archive_password=" << kPassword << "\narchive=Archive.zip\n"
            << "rate_page=https://example.org/rate\nmore_games_page=file:///etc\n";
        launch();
        // The host left by launch() has to go first, so that the one installed below works with
        // this test's folder and hooks.
        host::uninstallDesktopHost();
        host::DesktopHostOptions o;
        o.resourceDir = res;
        // Quitting is only counted, and the spawn hook below only records its arguments, so no
        // test ends the process or starts a program.
        o.quit = [this] { ++quits; };
        o.spawn = [this](const std::vector<std::string>& argv) {
            spawned.push_back(argv);
            return true;
        };
        host::installDesktopHost(o);
        // Replaces the handler that would bring up a new title. The thread is noted so a test can
        // tell where the callback ran.
        game::Host::setUnzipFinishedHandler([this] {
            ++callbacks;
            callbackThread = std::this_thread::get_id();
        });
    }
    void TearDown() override {
        // The host goes first, because its hooks point into this object and it works from the
        // folder removed next.
        host::uninstallDesktopHost();
        fs::remove_all(res);
        ShellTest::TearDown();
    }
    void unzip() {
        // Goes through the same named call, with the same signature, as the splash's own request.
        game::Host::callStatic(game::kHostActivityClass, "unzipResources", kUnzipSig, {dataDir, kPassword});
    }
    std::string res;
    int quits = 0, callbacks = 0;
    std::thread::id callbackThread;
    std::vector<std::vector<std::string>> spawned;
};

TEST_F(DesktopHostTest, UnpacksOffTheMainThreadAndCallsBackOnItOnce) {
    makeZip(res + "Archive.zip", {{"Extra.png", "x"}});
    unzip();
    // Waits for the work to end but does not deliver the callback; that takes a frame on the main
    // thread.
    host::waitForUnpack();
    EXPECT_EQ(callbacks, 0) << "the callback waits for a frame";
    frames(1);
    EXPECT_EQ(callbacks, 1);
    EXPECT_EQ(callbackThread, std::this_thread::get_id());
    EXPECT_TRUE(fs::exists(dataDir + "Archive/Extra.png"));
    unzip();
    host::waitForUnpack();
    frames(2);
    // Two frames have passed, so a second callback would have arrived by now.
    EXPECT_EQ(callbacks, 1) << "the same archive is not unpacked or reported again";
    for (auto& line : shelltest::logLines()) EXPECT_EQ(line.find(kPassword), std::string::npos) << line;
}

TEST_F(DesktopHostTest, WrongPasswordIsReportedAndTheGameGoesOn) {
    // The archive is locked with another password than the one unzip() passes.
    makeZip(res + "Archive.zip", {{"Extra.png", "x"}}, "other");
    unzip();
    host::waitForUnpack();
    // Gives a callback the chance to arrive, so that the zero below means something.
    frames(2);
    EXPECT_EQ(callbacks, 0);
    bool reported = false;
    for (auto& line : shelltest::logLines()) reported |= line.find("wrong password") != std::string::npos;
    EXPECT_TRUE(reported);
}

TEST_F(DesktopHostTest, SimulatorFormUnpacksAtOnceAndCallsBackNextFrame) {
    host::uninstallDesktopHost();
    host::DesktopHostOptions o;
    o.resourceDir = res;
    // In this form the unpack runs inside the call itself, which is why the file is checked
    // without waiting for a thread.
    o.recordOnly = true;
    host::installDesktopHost(o);
    makeZip(res + "Archive.zip", {{"Extra.png", "x"}});
    unzip();
    EXPECT_TRUE(fs::exists(dataDir + "Archive/Extra.png"));
    // Even though the files are already there, the callback is held back until the next frame, as
    // in the threaded form.
    EXPECT_EQ(callbacks, 0);
    frames(1);
    EXPECT_EQ(callbacks, 1);
    auto log = host::takeHostLog();
    ASSERT_GE(log.size(), 1u);  // (the splash asks again on its first frame)
    // The log keeps the folder but shows the password as three stars.
    EXPECT_EQ(log[0].args, (std::vector<std::string>{dataDir, "***"}));
}

TEST_F(DesktopHostTest, BackKeyQuitsWithTheStoreSavedUnlessKiosk) {
    // The count so far is the base, because launching may already have saved the store.
    const int saves = store.saves;
    game::Host::callStatic(game::kHostActivityClass, "BackButtonClicked", "()V");
    EXPECT_EQ(quits, 1);
    EXPECT_EQ(store.saves, saves + 1);
    host::setKioskMode(true);
    game::Host::callStatic(game::kHostActivityClass, "BackButtonClicked", "()V");
    // Still one: in kiosk mode the same call no longer quits.
    EXPECT_EQ(quits, 1);
}

TEST_F(DesktopHostTest, PagesOpenOnlyWebAddressesWithoutAShell) {
    game::Host::callStatic(game::kHostActivityClass, "openRateGame", "()V");
    game::Host::callStatic(game::kHostActivityClass, "OpenMoreGame", "()V");
    ASSERT_EQ(spawned.size(), 1u) << "the file: address is refused";
    // The program and the address are separate arguments, so no shell gets to interpret characters
    // in the address.
    EXPECT_EQ(spawned[0], (std::vector<std::string>{"xdg-open", "https://example.org/rate"}));
}

TEST_F(DesktopHostTest, RemovedMethodIsSkipped) {
    game::Host::removeMethod(game::kHostActivityClass, "openRateGame");
    // False tells the caller that no such method is registered; the call has no other effect.
    EXPECT_FALSE(game::Host::callStatic(game::kHostActivityClass, "openRateGame", "()V"));
    EXPECT_TRUE(spawned.empty());
}

}  // namespace
