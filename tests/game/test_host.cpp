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

#include "engine/resources/Resources.h"
#include "game/bridge/Host.h"
#include "host/desktop/AppFolders.h"
#include "host/desktop/HostActivity.h"
#include "host/desktop/Unpack.h"
#include "test_app_fixture.h"
#include "tests/engine/PngHeader.h"

namespace {

namespace fs = std::filesystem;
// JNI descriptor for a method taking two strings and returning nothing; the host's unpack request
// is called with it.
constexpr const char* kUnzipSig = "(Ljava/lang/String;Ljava/lang/String;)V";
// The password the archives are written with unless a test gives another. The tests also search
// log lines for it, to check that it is not printed.
constexpr const char* kPassword = "test-archive-password";

// One entry of a test archive. For a link, data holds the path it points to; a name ending in a
// slash with empty data makes a folder entry.
struct Entry {
    std::string name, data;
    bool link = false;
};

// Writes an AES-256 zip of the entries (links as Unix symbolic links).
void makeZip(const std::string& path, const std::vector<Entry>& entries, const char* password = kPassword) {
    // ZIP_TRUNCATE replaces an archive already at this path, which lets a test rewrite the same
    // file with new contents.
    int err = 0;
    zip_t* za = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    ASSERT_NE(za, nullptr);
    for (const Entry& e : entries) {
        // The last argument 0 leaves the buffer with the caller. libzip reads it only in
        // zip_close, so the entries must stay alive until then.
        zip_source_t* src = zip_source_buffer(za, e.data.data(), e.data.size(), 0);
        zip_int64_t idx = zip_file_add(za, e.name.c_str(), src, ZIP_FL_ENC_GUESS);
        ASSERT_GE(idx, 0) << e.name;
        // A null password leaves the entries unencrypted.
        if (password) {
            ASSERT_EQ(zip_file_set_encryption(za, idx, ZIP_EM_AES_256, password), 0);
        }
        // The Unix file mode sits in the upper 16 bits of the attributes. Without the link type
        // there, the entry would be an ordinary file holding the target's path as text.
        if (e.link) zip_file_set_external_attributes(za, idx, 0, ZIP_OPSYS_UNIX, (S_IFLNK | 0777u) << 16);
    }
    // The archive is compressed, encrypted and written here, so most write errors show up only in
    // this result.
    ASSERT_EQ(zip_close(za), 0);
}

// A file that cannot be opened gives an empty string, so comparing with expected text also checks
// that the file exists.
std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Every path under a folder, relative to it.
std::set<std::string> tree(const fs::path& root) {
    // Collects names only, not contents. Tests that must show a file is unchanged compare its text
    // as well.
    std::set<std::string> out;
    for (auto& e : fs::recursive_directory_iterator(root)) out.insert(fs::relative(e.path(), root).string());
    return out;
}

class UnpackTest : public ::testing::Test {
  protected:
    // Every test starts with data/Archive holding old.png from an earlier successful unpack, so a
    // failed unpack has something to lose.
    void SetUp() override {
        root = platform::makeTempDir("sl-unpack-");
        data = root + "data/";
        // What an earlier archive left unpacked.
        makeZip(root + "Earlier.zip", {{"old.png", "earlier"}});
        ASSERT_EQ(host::unpackArchive(root + "Earlier.zip", kPassword, data).status,
                  host::UnpackStatus::Unpacked);
        // Only the path is set; no file exists there until the test writes one.
        archive = root + "Archive.zip";
    }
    // A folder an unpack that was stopped left, as it left it: with the stamp and what it had written.
    static void leftover(const std::string& dir, const char* stamp, const std::string& file) {
        // The file argument begins with a slash, because the folder is given without one at its
        // end. Its parent folders are made first, since a stream does not create them.
        fs::create_directories(fs::path(dir + file).parent_path());
        std::ofstream(dir + "/.stitchloft-archive") << stamp;
        std::ofstream(dir + file) << "half";
    }
    void TearDown() override { fs::remove_all(root); }
    // root and data end in a slash, so names can be appended directly. Everything a test makes
    // lies under root, which TearDown removes.
    std::string root, data, archive;
};

TEST_F(UnpackTest, GoodArchiveReplacesTheFolderOnceThenIsRemembered) {
    makeZip(archive, {{"a.png", "AAAA"}, {"sub/b.plist", "<plist/>"}, {"./c.mp3", "mp3"}});
    auto r = host::unpackArchive(archive, kPassword, data);
    ASSERT_EQ(r.status, host::UnpackStatus::Unpacked) << r.message;
    // Only files are counted: the folder sub, made for b.plist, is not among the three.
    EXPECT_EQ(r.files, 3u);
    EXPECT_EQ(slurp(data + "Archive/a.png"), "AAAA");
    EXPECT_EQ(slurp(data + "Archive/sub/b.plist"), "<plist/>");
    EXPECT_EQ(slurp(data + "Archive/c.mp3"), "mp3");
    EXPECT_FALSE(fs::exists(data + "Archive/old.png")) << "the folder holds exactly the archive";
    // Besides the entries there is one extra file, the stamp by which a later start recognises the
    // folder. The leading "./" of c.mp3 has been cleaned away.
    EXPECT_EQ(tree(data), (std::set<std::string>{"Archive", "Archive/.stitchloft-archive", "Archive/a.png",
                                                 "Archive/c.mp3", "Archive/sub", "Archive/sub/b.plist"}));

    // The same archive and an intact folder: the stamp and the files match, so nothing is
    // unpacked.
    EXPECT_EQ(host::unpackArchive(archive, kPassword, data).status, host::UnpackStatus::AlreadyUnpacked);
    makeZip(archive, {{"a.png", "BBBB"}});
    EXPECT_EQ(host::unpackArchive(archive, kPassword, data).status, host::UnpackStatus::Unpacked)
        << "a changed archive is unpacked again";
    EXPECT_EQ(slurp(data + "Archive/a.png"), "BBBB");
}

TEST_F(UnpackTest, FailuresLeaveEarlierFilesAndNothingElse) {
    struct Case {
        const char* what;
        // Writes the archive of the case at the path it is given; the "missing" case writes
        // nothing.
        std::function<void(const std::string&)> make;
        std::string password;
        host::UnpackStatus status;
    };
    const std::vector<Case> cases = {
        {"wrong password",
         [](auto& p) {
             makeZip(p, {{"a.png", "A"}});
         },
         "not-it", host::UnpackStatus::WrongPassword},
        {"truncated",
         [](auto& p) {
             makeZip(p, {{"a.png", std::string(5000, 'x')}, {"b.png", "B"}});
             // Cutting off the second half takes away the end record of the zip, which a reader
             // needs to find the entries.
             fs::resize_file(p, fs::file_size(p) / 2);
         },
         kPassword, host::UnpackStatus::Broken},
        {"garbage", [](auto& p) { std::ofstream(p) << "not a zip at all"; }, kPassword,
         host::UnpackStatus::Broken},
        {"missing", [](auto&) {}, kPassword, host::UnpackStatus::Missing},
        {"parent",
         [](auto& p) {
             // The ordinary entry comes first, so this also checks that one bad name refuses the
             // whole archive and that ok.png is not left behind.
             makeZip(p, {{"ok.png", "1"}, {"../evil.png", "E"}});
         },
         kPassword, host::UnpackStatus::Refused},
        {"nested parent",
         [](auto& p) {
             // The path goes down into a, back out and then one folder higher, so looking only at
             // how the name begins would not catch it.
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
             makeZip(p, {{"..\\evil.png", "E"}});
         },
         kPassword, host::UnpackStatus::Refused},
        {"link",
         [](auto& p) {
             // The third field makes this a symbolic link entry with the given target.
             makeZip(p, {{"l.png", "/etc/passwd", true}});
         },
         kPassword, host::UnpackStatus::Refused},
    };
    for (const Case& c : cases) {
        // Removes the previous case's archive, without which the "missing" case would find one.
        fs::remove(archive);
        c.make(archive);
        // Taken after the archive is made, so any difference later comes from the unpack alone. It
        // covers root and not just data, which would show a file written one folder too high.
        const auto before = tree(root);
        auto r = host::unpackArchive(archive, c.password, data);
        EXPECT_EQ(r.status, c.status) << c.what << ": " << r.message;
        EXPECT_NE(r.message.find(archive), std::string::npos) << c.what << " names the archive";
        EXPECT_EQ(r.message.find(c.password), std::string::npos) << c.what << " never shows the password";
        // The tree comparison sees only names, so the old file's contents are checked separately.
        EXPECT_EQ(slurp(data + "Archive/old.png"), "earlier") << c.what;
        EXPECT_EQ(tree(root), before) << c.what << ": nothing written, no temporary folder left";
    }
}

TEST_F(UnpackTest, SizeBoundsStopArchiveBombs) {
    // A run of one letter compresses to very little, so the limit has to apply to the unpacked
    // size and not to the size of the archive.
    makeZip(archive, {{"big.png", std::string(100000, 'z')}});
    host::UnpackLimits small;
    small.maxFileBytes = 1000;
    EXPECT_EQ(host::unpackArchive(archive, kPassword, data, small).status, host::UnpackStatus::TooLarge);
    makeZip(archive, {{"a.png", std::string(600, 'a')}, {"b.png", std::string(600, 'b')}});
    // Each file has 600 bytes and passes the limit of 1000 for one file, but together they make
    // 1200 and exceed the total.
    small.maxTotalBytes = 1000;
    EXPECT_EQ(host::unpackArchive(archive, kPassword, data, small).status, host::UnpackStatus::TooLarge);
    EXPECT_EQ(slurp(data + "Archive/old.png"), "earlier");
}

TEST_F(UnpackTest, MissingOrDamagedUnpackedFilesAreUnpackedAgainAnIntactFolderIsNot) {
    // (Encrypted entries under 20 bytes carry no checksum: a.png is longer.)
    const std::string picture = "PNG picture, 27 bytes long.", damaged = "PNG picture, 27 bytes long!";
    // The folder has an entry of its own, so its absence can be reported as that of 'sub' and not
    // only as that of the file inside it.
    makeZip(archive, {{"a.png", picture}, {"sub/", ""}, {"sub/b.plist", "<plist/>"}});
    ASSERT_EQ(host::unpackArchive(archive, kPassword, data).status, host::UnpackStatus::Unpacked);
    const fs::path a = data + "Archive/a.png";
    struct Case {
        const char* what;
        // Spoils the unpacked folder in one way; says is the reason the result must give for
        // unpacking again.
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
        // Each round ends with the folder repaired, so the next case starts from an intact one.
        c.damage();
        auto r = host::unpackArchive(archive, kPassword, data);
        EXPECT_EQ(r.status, host::UnpackStatus::Unpacked) << c.what << ": " << r.message;
        EXPECT_NE(r.message.find(c.says), std::string::npos) << c.what << ": " << r.message;
        EXPECT_EQ(slurp(a), picture) << c.what;
        EXPECT_EQ(slurp(data + "Archive/sub/b.plist"), "<plist/>") << c.what;
    }
    // Intact: nothing is written (the file is the same one, not a new copy).
    struct stat before, after;
    ASSERT_EQ(::stat(a.c_str(), &before), 0);
    EXPECT_EQ(host::unpackArchive(archive, kPassword, data).status, host::UnpackStatus::AlreadyUnpacked);
    ASSERT_EQ(::stat(a.c_str(), &after), 0);
    // A replaced file would normally have another inode number, so an equal number shows that the
    // file was left in place.
    EXPECT_EQ(before.st_ino, after.st_ino);
    // Beyond the checksum budget only sizes are compared.
    std::ofstream(a, std::ios::binary) << damaged;
    // With a budget of 0 no contents are read. The damaged text is as long as the original, so the
    // size comparison finds nothing wrong.
    host::UnpackLimits sizesOnly;
    sizesOnly.maxCheckedBytes = 0;
    EXPECT_EQ(host::unpackArchive(archive, kPassword, data, sizesOnly).status,
              host::UnpackStatus::AlreadyUnpacked);
}

TEST_F(UnpackTest, LeftoversOfAStoppedUnpackGoButNeverThoseOfOneStillRunning) {
    makeZip(archive, {{"a.png", "AAAA"}});
    ASSERT_EQ(host::unpackArchive(archive, kPassword, data).status, host::UnpackStatus::Unpacked);
    // The two kinds of folder an interrupted unpack can leave: one being filled, and one holding
    // the earlier folder that was put aside.
    const std::string running = data + ".Archive.unpack-Running", killed = data + ".Archive.old-Killed";
    leftover(running, "unpacking", "/sub/x.png");
    leftover(killed, "put aside", "/Archive/a.png");

    // Another copy of the game holds the folder's lock while it unpacks: this one waits and touches nothing.
    const int other = ::open(data.c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(other, 0);
    // A flock lock belongs to the open file description, so this separate open() conflicts with
    // the unpacker's even within one process. That lets the test play the other copy.
    ASSERT_EQ(::flock(other, LOCK_EX), 0);
    // Set before the call, so the unpacker gives up instead of waiting for a lock that this same
    // thread holds.
    std::atomic<bool> cancel{true};
    EXPECT_EQ(host::unpackArchive(archive, kPassword, data, {}, &cancel).status,
              host::UnpackStatus::Cancelled);
    // Cleared before the thread starts, as the second call must really wait.
    cancel = false;
    std::atomic<bool> finished{false};
    // A plain variable is enough here, because the test reads it only after join().
    host::UnpackResult waited;
    std::thread second([&] {
        waited = host::unpackArchive(archive, kPassword, data, {}, &cancel);
        finished = true;
    });
    // Gives the thread time to reach the lock. An unpacker that ignored it would have finished or
    // removed the leftovers by now.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(finished.load()) << "waits for the other copy";
    EXPECT_TRUE(fs::exists(running + "/sub/x.png"));
    EXPECT_TRUE(fs::exists(killed));
    ::close(other);  // the other copy is gone (it would have removed its folder; it was killed)
    // Closing the descriptor released the lock, so the waiting call can go on and the thread can
    // be joined.
    second.join();
    // Leftovers are cleared even when the archive itself needs no unpacking.
    EXPECT_EQ(waited.status, host::UnpackStatus::AlreadyUnpacked) << waited.message;
    EXPECT_NE(waited.message.find("removed 2 folder(s)"), std::string::npos) << waited.message;
    EXPECT_EQ(tree(data), (std::set<std::string>{"Archive", "Archive/.stitchloft-archive", "Archive/a.png"}));
}

TEST_F(UnpackTest, AnOldFolderLosesItsUnpackedArchiveAndNothingElse) {
    makeZip(archive, {{"a.png", "AAAA"}});
    ASSERT_EQ(host::unpackArchive(archive, kPassword, data).status, host::UnpackStatus::Unpacked);
    fs::create_directories(data + ".Archive.unpack-Killed");
    std::ofstream(data + "store.txt") << "progress";
    // The count is two: the stamped Archive folder and the leftover. The leftover is empty, so it
    // counts even without a stamp.
    EXPECT_EQ(host::removeUnpacked(data), 2);
    EXPECT_EQ(tree(data), (std::set<std::string>{"store.txt"}));
    // An Archive/ folder the unpacker did not make is not its to remove.
    fs::create_directories(data + "Archive");
    std::ofstream(data + "Archive/mine.png") << "someone's";
    // This Archive has no stamp, so nothing is removed and the count is 0.
    EXPECT_EQ(host::removeUnpacked(data), 0);
    EXPECT_TRUE(fs::exists(data + "Archive/mine.png"));
}

TEST_F(UnpackTest, WhatTheGameDidNotMakeIsNeverReplacedOrRemoved) {
    makeZip(archive, {{"a.png", "AAAA"}});
    // The text of a genuine stamp, kept so that one case can offer it through a link.
    const std::string print = slurp(data + "Archive/.stitchloft-archive");
    struct Case {
        const char* what;
        std::function<void()> make;
    };
    // Each leaves data/ with the user's own things where the game keeps its own; a real stamp lies outside.
    const std::vector<Case> cases = {
        {"a folder of the user's",
         [&] {
             fs::create_directories(data + "Archive");
             std::ofstream(data + "Archive/mine.png") << "mine";
         }},
        {"a stamp that is a link to a real one",
         [&] {
             // The stamp's text would be right if the link were followed; the folder must still
             // count as the user's, because the stamp is not a file of its own.
             fs::create_directories(data + "Archive");
             std::ofstream(root + "stamp") << print;
             std::ofstream(data + "Archive/mine.png") << "mine";
             fs::create_symlink(root + "stamp", data + "Archive/.stitchloft-archive");
         }},
        {"a stamp of another program's making",
         [&] {
             fs::create_directories(data + "Archive");
             // Here the stamp has the right name but not the text the unpacker writes, so the name
             // alone must not be enough.
             std::ofstream(data + "Archive/.stitchloft-archive") << "keep me";
             std::ofstream(data + "Archive/mine.png") << "mine";
         }},
        {"a file", [&] { std::ofstream(data + "Archive") << "mine"; }},
        {"a link to a folder the game made",
         [&] {
             // Makes a genuine unpacked folder outside data and links to it. The game made the
             // target, but not the link standing in its place.
             ASSERT_EQ(host::unpackArchive(archive, kPassword, root + "elsewhere/").status,
                       host::UnpackStatus::Unpacked);
             fs::create_directory_symlink(root + "elsewhere/Archive", data + "Archive");
         }},
    };
    for (const Case& c : cases) {
        // Clears what the previous case left, including the folder SetUp unpacked, so that data
        // holds only the things this case puts there.
        fs::remove_all(data);
        fs::remove_all(root + "elsewhere");
        fs::create_directories(data);
        c.make();
        // Folders named as the unpacker names its own, holding the user's files.
        for (const char* name : {".Archive.unpack-mine", ".Archive.old-mine"}) {
            // These names carry the unpacker's own prefixes but the folders have no stamp, so a
            // clean-up that went by name alone would delete the user's files.
            fs::create_directories(data + name);
            std::ofstream(data + name + "/mine.png") << "mine";
        }
        const auto before = tree(root);
        auto r = host::unpackArchive(archive, kPassword, data);
        EXPECT_EQ(r.status, host::UnpackStatus::InTheWay) << c.what << ": " << r.message;
        EXPECT_NE(r.message.find(data + "Archive is not the game's"), std::string::npos) << r.message;
        // Removal follows the same rule as unpacking: what lacks a genuine stamp is neither
        // replaced nor deleted.
        EXPECT_EQ(host::removeUnpacked(data), 0) << c.what;
        EXPECT_EQ(tree(root), before) << c.what;
    }
    // An empty folder loses nothing: the archive is unpacked into its place.
    fs::remove_all(data);
    // An empty folder has no stamp either, but there is nothing in it to protect, so it does not
    // block the unpack.
    fs::create_directories(data + "Archive");
    EXPECT_EQ(host::unpackArchive(archive, kPassword, data).status, host::UnpackStatus::Unpacked);
    EXPECT_EQ(slurp(data + "Archive/a.png"), "AAAA");
}

TEST_F(UnpackTest, ADataFolderThatIsTheCacheFolderSpelledOtherwiseKeepsWhatTheCacheHolds) {
    // Stands for a file that belongs in the cache. It lies in data because this test uses one
    // folder for both purposes.
    std::ofstream(data + "gl-program.bin") << "linked program";
    fs::create_directory_symlink(root + "data", root + "link");
    // As XDG_DATA_HOME=/x/./ and XDG_CACHE_HOME=/x give them, and through a link.
    for (const std::string& spelled : {root + "./data/", root + "data/./", root + "link/", root + "data"})
        EXPECT_EQ(host::tidyDataFolder({spelled, data, ""}), 0) << spelled;
    // Had any spelling been taken for a separate folder, tidying would have removed the unpacked
    // archive and the cached program.
    EXPECT_EQ(slurp(data + "Archive/old.png"), "earlier");
    EXPECT_EQ(slurp(data + "gl-program.bin"), "linked program");
    // A cache folder of its own: the data folder loses both.
    fs::create_directories(root + "cache");
    // Now the two folders really differ, so the old copies in data are removed: the unpacked
    // archive and the cached program make 2.
    EXPECT_EQ(host::tidyDataFolder({root + "./data/", root + "cache/", ""}), 2);
}

TEST_F(UnpackTest, NamesThatAreNotUtf8AreFoundAgainAtTheNextStart) {
    // Stored without the UTF-8 flag: readers that convert names take the byte as a CP437 character.
    makeZip(archive, {{"caf\xe9.png", "cafe"}, {"a.png", "A"}});
    auto r = host::unpackArchive(archive, kPassword, data);
    ASSERT_EQ(r.status, host::UnpackStatus::Unpacked) << r.message;
    EXPECT_EQ(slurp(data + "Archive/caf\xe9.png"), "cafe") << "written by the archive's own bytes";
    // The second start must look for the file under the same raw bytes. With a converted name it
    // would seem to be missing, and the archive would be unpacked again.
    r = host::unpackArchive(archive, kPassword, data);
    EXPECT_EQ(r.status, host::UnpackStatus::AlreadyUnpacked) << r.message;
}

TEST_F(UnpackTest, HostileNamesAreRefusedWithShortTrueMessages) {
    // Two thousand nested folders, each with a name of one letter, so the depth is at fault and
    // not the length of any single name.
    std::string deep;
    for (int i = 0; i < 2000; ++i) deep += "d/";
    struct Case {
        std::string name, says;
    };
    // The first name has 304 bytes in one part. The last has six parts of at most 204 bytes, each
    // within the limit of 255, but 1209 bytes in all, so only the length of the whole path can
    // refuse it.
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
        // The reason given must be the real one, and no name in these archives occurs twice.
        EXPECT_EQ(r.message.find("appears twice"), std::string::npos) << r.message;
        // The message may exceed the archive's path by fewer than 160 bytes, so a name of
        // thousands of bytes cannot be quoted whole.
        EXPECT_LT(r.message.size(), archive.size() + 160) << r.message;
        EXPECT_EQ(slurp(data + "Archive/old.png"), "earlier");
    }
    // Shown names never break a line or a character, never reach the terminal as controls, and stay short
    // whatever bytes they are made of.
    const std::pair<std::string, std::string> shownAs[] = {
        {"a\nb", "'a\\x0ab'"},
        {"bell\x07 esc\x1b[2J", "'bell\\x07 esc\\x1b[2J'"},
        {"c1\xc2\x9b", "'c1\\xc2\\x9b'"},         // U+009B, a terminal's control sequence introducer
        {"latin1 caf\xe9", "'latin1 caf\\xe9'"},  // not UTF-8
        {"over-long \xc0\xaf", "'over-long \\xc0\\xaf'"},
        {"caf\xc3\xa9", "'caf\xc3\xa9'"},
    };
    // Control characters and bytes that do not form valid UTF-8 become \x and two hex digits,
    // while a proper accented letter passes unchanged. The c1 case is valid UTF-8 but still a
    // control character, so it is escaped too.
    for (const auto& [name, shown] : shownAs) EXPECT_EQ(host::shownName(name), shown);
    for (const std::string& hostile : {std::string(100000, '\x80'), std::string(100000, '\x1b')}) {
        const std::string shown = host::shownName(hostile);
        // Written out in full, 100000 escaped bytes would take 400000 characters; the name is cut
        // short and its true length is given instead.
        EXPECT_LT(shown.size(), 400u) << shown.substr(0, 400);
        EXPECT_NE(shown.find("(100000 bytes)"), std::string::npos);
        // Neither raw byte may remain: whatever is shown of them has to be in escaped form.
        EXPECT_EQ(shown.find_first_of(std::string("\x1b\x80", 2)), std::string::npos);
    }
    std::string accents;
    // One hundred letters of two bytes each make 200 bytes, so the name is long enough to be
    // shortened and a cut could fall between the halves of a letter.
    for (int i = 0; i < 100; ++i) accents += "\xc3\xa9";
    const std::string shown = host::shownName(accents);
    EXPECT_NE(shown.find("(200 bytes)"), std::string::npos) << shown;
    for (std::size_t i = 0; i < shown.size(); ++i) {
        // The cast is needed because char may be signed: 0xa9 would then read as -87 and never
        // equal the constant.
        const auto byte = [&shown](std::size_t at) { return static_cast<unsigned char>(shown[at]); };
        // The second half of a letter must follow its first half, and the check below asks the
        // same the other way round, so a cut on either side is noticed.
        if (byte(i) == 0xa9) {
            EXPECT_TRUE(i > 0 && byte(i - 1) == 0xc3) << "cut inside a character at " << i;
        }
        if (byte(i) == 0xc3) {
            EXPECT_TRUE(i + 1 < shown.size() && byte(i + 1) == 0xa9) << "cut inside a character at " << i;
        }
    }
}

TEST(SafeEntryPath, CleansOrRefuses) {
    // Names that are accepted come back cleaned: "." parts, doubled slashes and a slash at the end
    // are dropped.
    const std::pair<const char*, const char*> ok[] = {
        {"a/b.png", "a/b.png"}, {"./a//b.png", "a/b.png"}, {"dir/", "dir"}};
    for (auto [in, out] : ok) {
        std::string clean;
        EXPECT_TRUE(host::safeEntryPath(in, clean)) << in;
        EXPECT_EQ(clean, out);
    }
    // Any ".." part is refused, even in "a/../b", which would stay inside the folder. So are an
    // empty name, a leading slash, a drive prefix and a backslash.
    for (const char* bad : {"", "/a", "..", "a/..", "a/../b", "C:/x", "a\\b"}) {
        std::string clean;
        EXPECT_FALSE(host::safeEntryPath(bad, clean)) << bad;
    }
}

TEST(WebAddress, OnlyHttpAndHttps) {
    // The scheme is compared without regard to case, as the third address shows.
    for (const char* good : {"https://example.org/rate", "http://example.org", "HTTPS://Example.org/?a=b"})
        EXPECT_TRUE(host::isWebAddress(good)) << good;
    // Besides other schemes, this covers a missing host, spaces and line breaks inside the
    // address, and a leading dash, which a command could take for an option.
    for (const char* bad : {"", "file:///etc/passwd", "javascript:alert(1)", "https://", "https://a b",
                            "-https://x", "https:///x", "ftp://x", "https://x\n"})
        EXPECT_FALSE(host::isWebAddress(bad)) << bad;
}

// The host as the desktop program installs it, with its own resource folder.
class DesktopHostTest : public ShellTest {
  protected:
    // Writes settings with one acceptable page and one file: address, then launches the game and
    // puts the desktop host in place with this resource folder.
    void SetUp() override {
        ShellTest::SetUp();
        res = platform::makeTempDir("sl-host-res-");
        std::ofstream(res + "settings.ini")
            << "archive_password=" << kPassword << "\narchive=Archive.zip\n"
            << "rate_page=https://example.org/rate\nmore_games_page=file:///etc\n";
        launch();
        installHost();
    }
    void installHost() {
        // Removing the current host first lets a test call this again in the middle to get a new
        // one.
        host::uninstallDesktopHost();
        host::DesktopHostOptions o;
        o.resourceDir = res;
        // Quitting and starting programs are replaced by recorders, so no test ends the process or
        // opens a browser.
        o.quit = [this] { ++quits; };
        o.spawn = [this](const std::vector<std::string>& argv) {
            spawned.push_back(argv);
            // Reports that the program was started.
            return true;
        };
        host::installDesktopHost(o);
        // Takes the place of the game's own handler, so a finished unpack is counted here instead
        // of bringing up a new title.
        game::Host::setUnzipFinishedHandler([this] {
            ++callbacks;
            callbackThread = std::this_thread::get_id();
        });
    }
    void TearDown() override {
        // The host goes first, because its callbacks point into this fixture and it uses the
        // resource folder removed next.
        host::uninstallDesktopHost();
        fs::remove_all(res);
        ShellTest::TearDown();
    }
    void unzip() {
        // Passes kPassword whatever the archive was written with, so a test provokes a wrong
        // password by encrypting with another one.
        game::Host::callStatic(game::kHostActivityClass, "unzipResources", kUnzipSig, {dataDir, kPassword});
    }
    std::string res;
    int quits = 0, callbacks = 0;
    // The thread the last callback ran on, to be compared with the test's own.
    std::thread::id callbackThread;
    std::vector<std::vector<std::string>> spawned;
};

TEST_F(DesktopHostTest, UnpacksOffTheMainThreadAndCallsBackOnItOnce) {
    makeZip(res + "Archive.zip", {{"Extra.png", "x"}});
    unzip();
    // Blocks until the background work is done but runs no frame, so the count of 0 below is not a
    // matter of timing.
    host::waitForUnpack();
    EXPECT_EQ(callbacks, 0) << "the callback waits for a frame";
    frames(1);
    EXPECT_EQ(callbacks, 1);
    EXPECT_EQ(callbackThread, std::this_thread::get_id());
    EXPECT_TRUE(fs::exists(dataDir + "Archive/Extra.png"));
    unzip();
    host::waitForUnpack();
    // Two frames give a late second callback the chance to show itself.
    frames(2);
    EXPECT_EQ(callbacks, 1) << "the same archive is not unpacked or reported again";
    for (auto& line : shelltest::logLines()) EXPECT_EQ(line.find(kPassword), std::string::npos) << line;
}

TEST_F(DesktopHostTest, WrongPasswordIsReportedAndTheGameGoesOn) {
    // The archive is encrypted with another password than the one unzip() hands over.
    makeZip(res + "Archive.zip", {{"Extra.png", "x"}}, "other");
    unzip();
    host::waitForUnpack();
    frames(2);
    // A failed unpack does not call back: the title is not rebuilt when there are no new files.
    EXPECT_EQ(callbacks, 0);
    bool reported = false;
    for (auto& line : shelltest::logLines()) reported |= line.find("wrong password") != std::string::npos;
    EXPECT_TRUE(reported);
}

TEST_F(DesktopHostTest, SimulatorFormUnpacksAtOnceAndCallsBackNextFrame) {
    host::uninstallDesktopHost();
    host::DesktopHostOptions o;
    o.resourceDir = res;
    // In this mode the unpack runs inside the call itself, so the file is checked below without
    // waitForUnpack().
    o.recordOnly = true;
    host::installDesktopHost(o);
    makeZip(res + "Archive.zip", {{"Extra.png", "x"}});
    unzip();
    EXPECT_TRUE(fs::exists(dataDir + "Archive/Extra.png"));
    EXPECT_EQ(callbacks, 0);
    frames(1);
    EXPECT_EQ(callbacks, 1);
    auto log = host::takeHostLog();
    ASSERT_GE(log.size(), 1u);  // (the splash asks again on its first frame)
    // The password is masked before the call is recorded; the folder is kept as given.
    EXPECT_EQ(log[0].args, (std::vector<std::string>{dataDir, "***"}));
}

TEST_F(DesktopHostTest, AnArchiveThatCannotBeUnpackedIsReadInPlaceSaidOnceAndNothingOfTheUsersIsTouched) {
    // The picture is a header giving 32 by 16, sizes the test can recognise when the texture comes
    // from the archive.
    writePngHeader(res + "header.png", 32, 16);
    // The data folder's path without its closing slash, so that a plain file can be put under the
    // same name.
    const std::string png = slurp(res + "header.png"), folderAsFile = dataDir.substr(0, dataDir.size() - 1);
    struct Case {
        const char* what;
        std::function<void()> make;
        const char* password;  // the archive's
        bool readInPlace;
        const char* says;
        bool noFolder = false;  // no home: the writable folder is "", its Archive/ relative
    };
    const std::vector<Case> cases = {
        {"there is no folder", [] { engine::Resources::instance().addSearchPath("Archive/"); }, kPassword,
         true, "there is no folder to unpack it into", true},
        {"the folder cannot be made",
         [&] {
             // A file where the folder should be makes it impossible to create anything beneath
             // that path.
             fs::remove_all(dataDir);
             std::ofstream(folderAsFile) << "a file";
         },
         kPassword, true, "cannot make a temporary folder"},
        {"a folder of someone else's in the way",
         [&] {
             fs::create_directories(dataDir + "Archive");
             std::ofstream(dataDir + "Archive/Extra.png") << "the user's own";
         },
         kPassword, true, "Archive is not the game's"},
        {"in the way, and the wrong password",
         [&] {
             fs::create_directories(dataDir + "Archive");
             std::ofstream(dataDir + "Archive/Extra.png") << "the user's own";
         },
         "other", false, "wrong password; going on with the resources that came with the app"},
    };
    int expectedCallbacks = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        makeZip(res + "Archive.zip", {{"Extra.png", png}}, c.password);
        c.make();
        shelltest::logLines().clear();
        // Clears the memory of messages that are logged only once; otherwise a message from one
        // case would be missing in the next.
        engine::resetLogOnce();
        // Asks twice, because the notice about reading from the archive must appear only once
        // however often the game asks.
        for (int ask = 0; ask < 2; ++ask) {
            game::Host::callStatic(game::kHostActivityClass, "unzipResources", kUnzipSig,
                                   {c.noFolder ? "" : dataDir, kPassword});
            host::waitForUnpack();
            frames(1);
        }
        expectedCallbacks += c.readInPlace ? 1 : 0;  // the second ask finds it read in place already
        EXPECT_EQ(callbacks, expectedCallbacks);
        const engine::Texture* t = engine::Resources::instance().texture("Extra.png");
        // With the wrong password the archive cannot be read in place either, and the user's text
        // file of the same name is no picture, so the texture is not valid.
        EXPECT_EQ(t->valid, c.readInPlace);
        EXPECT_EQ(t->width, c.readInPlace ? 32 : 0);
        EXPECT_EQ(t->source != nullptr, c.readInPlace);  // not the user's file of that name
        int said = 0, reasons = 0;
        for (auto& line : shelltest::logLines()) {
            // Each comparison adds 1 or 0, so said and reasons count the matching lines.
            said += line.find("files are read from the archive itself") != std::string::npos;
            reasons += line.find(c.says) != std::string::npos;
        }
        EXPECT_EQ(said, c.readInPlace ? 1 : 0);
        EXPECT_GE(reasons, 1);
        if (c.noFolder) {
            EXPECT_EQ(t->fullPath, "Archive/Extra.png");
        } else if (fs::is_regular_file(folderAsFile)) {
            EXPECT_EQ(slurp(folderAsFile), "a file");
            // The file has to go before the folder of that name can be made again for the next
            // case.
            fs::remove(folderAsFile);
        } else {
            // The user's folder still holds its one file, with no stamp added and no temporary
            // folder left beside it.
            EXPECT_EQ(tree(dataDir), (std::set<std::string>{"Archive", "Archive/Extra.png"}));
            EXPECT_EQ(slurp(dataDir + "Archive/Extra.png"), "the user's own");
        }
        // A new host starts from the disk.
        fs::remove_all(dataDir);
        fs::create_directories(dataDir);
        installHost();
        // Reading in place ended with the previous host, so the picture can no longer be found and
        // the next case starts clean.
        EXPECT_FALSE(engine::Resources::instance().texture("Extra.png")->valid);
    }
}

TEST_F(DesktopHostTest, BackKeyQuitsWithTheStoreSavedUnlessKiosk) {
    const int saves = store.saves;
    game::Host::callStatic(game::kHostActivityClass, "BackButtonClicked", "()V");
    EXPECT_EQ(quits, 1);
    // Exactly one save is added by the time the call returns.
    EXPECT_EQ(store.saves, saves + 1);
    // In kiosk mode the same key press must leave the game running, so the count of quits stays at
    // 1.
    host::setKioskMode(true);
    game::Host::callStatic(game::kHostActivityClass, "BackButtonClicked", "()V");
    EXPECT_EQ(quits, 1);
}

TEST_F(DesktopHostTest, PagesOpenOnlyWebAddressesWithoutAShell) {
    game::Host::callStatic(game::kHostActivityClass, "openRateGame", "()V");
    game::Host::callStatic(game::kHostActivityClass, "OpenMoreGame", "()V");
    ASSERT_EQ(spawned.size(), 1u) << "the file: address is refused";
    // The command is a list of separate arguments, so the address reaches xdg-open as one piece
    // and no shell interprets its characters.
    EXPECT_EQ(spawned[0], (std::vector<std::string>{"xdg-open", "https://example.org/rate"}));
}

TEST_F(DesktopHostTest, RemovedMethodIsSkipped) {
    game::Host::removeMethod(game::kHostActivityClass, "openRateGame");
    // Calling a method that is not registered reports false and does nothing else, so the caller
    // can carry on.
    EXPECT_FALSE(game::Host::callStatic(game::kHostActivityClass, "openRateGame", "()V"));
    EXPECT_TRUE(spawned.empty());
}

}  // namespace
