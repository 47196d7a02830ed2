// The file store: what survives a save, and what happens to a bad file or a save that cannot be made.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <thread>

#include "engine/core/Log.h"
#include "engine/store/FileStore.h"
#include "tests/engine/LogCapture.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

// Runs FileStore against real files in a temporary folder. A store reads its file when it is
// constructed and writes it on flush, so the tests save with one store and build another on the
// same path to see what was kept. The log is captured in gLog, and its length shows whether a
// problem was reported once, again or not at all. Tests that loop over cases empty the folder, the
// log and the record of messages already said before each case, as SetUp does before each test.
class StoreTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The process id keeps test programs running at the same time out of each other's folder.
        dir = fs::temp_directory_path() / ("store-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        path = (dir / "store.txt").string();
        gLog.clear();
        // Without this, a message already said in an earlier test of the same process would be
        // held back, and the log counts would depend on the order of the tests.
        resetLogOnce();
        setLogSink(&capture);
    }
    void TearDown() override {
        setLogSink(nullptr);
        fs::remove_all(dir);
    }
    static std::string read(const std::string& p) {
        std::ifstream f(p, std::ios::binary);
        std::stringstream ss;
        ss << f.rdbuf();
        return ss.str();
    }
    static void write(const std::string& p, const std::string& text) {
        std::ofstream(p, std::ios::binary) << text;
    }
    fs::path dir;
    std::string path;
};

}  // namespace

TEST_F(StoreTest, SavedValuesComeBackAndNothingIsLeftBehind) {
    {
        FileStore s(path);
        EXPECT_FALSE(s.wasCorrupt());
        EXPECT_EQ(s.getIntegerForKey("FIRST", 7), 7);
        // This is the smallest int, written as a subtraction because 2147483648 on its own does
        // not fit an int.
        s.setIntegerForKey("FIRST", -2147483647 - 1);
        // The file keeps one entry to a line with spaces between its parts, so a space or a
        // newline inside a key has to survive being written and read.
        s.setBoolForKey("odd key %\n", true);
        s.setBoolForKey("OFF", false);
        EXPECT_TRUE(s.flush());
    }
    FileStore s(path);
    EXPECT_EQ(s.getIntegerForKey("FIRST"), -2147483647 - 1);
    EXPECT_TRUE(s.getBoolForKey("odd key %\n"));
    // The default is true, so getting false proves that the value was stored and not merely
    // absent.
    EXPECT_FALSE(s.getBoolForKey("OFF", true));
    EXPECT_EQ(s.entries().at("OFF"), "false");
    std::set<std::string> files;
    for (auto& e : fs::directory_iterator(dir)) files.insert(e.path().filename().string());
    // The lock file stays after a save; only the temporary file must be gone.
    EXPECT_EQ(files, (std::set<std::string>{"store.txt", "store.txt.lock"})) << "no temporary file is left";
    EXPECT_TRUE(gLog.empty());
}

TEST_F(StoreTest, BadFilesReadAsAbsentAreKeptAsideAndReportedOnce) {
    std::string good = FileStore::serialize({{"A", 1}, {"B", 2}}, {{"C", true}});
    // Each text breaks one rule. The garbage gives its length, 10, because it holds zero bytes
    // that would otherwise end the string. In the key twice case the end count of 2 is right, so
    // the only fault is one name used for both an int and a bool.
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"empty", ""},
        {"garbage", std::string("\x89PNG\0\0junk", 10)},
        {"cut short", good.substr(0, good.size() - 8)},
        {"no end line", good.substr(0, good.find("end"))},
        {"bad number", "stitchloft-store 1\ni A 12x\nend 1\n"},
        {"number too big", "stitchloft-store 1\ni A 99999999999\nend 1\n"},
        {"bad bool", "stitchloft-store 1\nb A yes\nend 1\n"},
        {"key twice", "stitchloft-store 1\ni A 1\nb A 1\nend 2\n"},
        {"count wrong", "stitchloft-store 1\ni A 1\nend 2\n"},
        {"after end", good + "i Z 1\n"},
    };
    for (auto& [name, text] : cases) {
        SCOPED_TRACE(name);
        fs::remove_all(dir);
        // An empty folder for each case lets the kept copy take the plain .corrupt name; with one
        // already there it would get a number.
        fs::create_directories(dir);
        write(path, text);
        gLog.clear();
        resetLogOnce();
        FileStore s(path);
        EXPECT_TRUE(s.wasCorrupt());
        EXPECT_TRUE(s.entries().empty());
        EXPECT_EQ(read(path + ".corrupt"), text);
        ASSERT_EQ(gLog.size(), 1u);
        EXPECT_NE(gLog[0].find(path), std::string::npos);
        // A save afterwards writes a good file and leaves the kept copy alone.
        s.setIntegerForKey("A", 5);
        EXPECT_TRUE(s.flush());
        EXPECT_EQ(read(path + ".corrupt"), text);
        EXPECT_EQ(FileStore(path).getIntegerForKey("A"), 5);
    }
    // A second bad file does not overwrite the first kept copy.
    write(path, "junk 2");
    // The last case left its .corrupt in place, so this copy goes to .corrupt.1.
    FileStore again(path);
    EXPECT_EQ(read(path + ".corrupt.1"), "junk 2");
}

TEST_F(StoreTest, WhatIsNoStoreFileIsNamedForWhatItIsRefusedUnreadAndKeptAside) {
    const struct {
        const char* name;
        // A plain function pointer is enough, since the lambdas capture nothing and get the path
        // as their argument.
        void (*make)(const std::string& path);
        const char* said;
        fs::file_type kept;
    } cases[] = {
        {"a folder",
         [](const std::string& p) {
             fs::create_directories(p);
             write(p + "/mine.txt", "kept");
         },
         "it is a folder, not a file", fs::file_type::directory},
        // 200 MB that take no room on the disk; read whole they would take the game to a gigabyte
        {"a huge file", [](const std::string& p) { fs::resize_file((write(p, ""), p), 200u << 20); },
         "it is 209715200 bytes, far more than a store ever holds", fs::file_type::regular},
        {"a pipe", [](const std::string& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0644), 0); },
         "it is not a regular file", fs::file_type::fifo},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(dir);
        fs::create_directories(dir);
        c.make(path);
        gLog.clear();
        resetLogOnce();
        // The pipe has no writer, and an ordinary open for reading would wait for one, so the
        // constructor has to find out what the path is before it opens it.
        FileStore s(path);
        EXPECT_TRUE(s.wasCorrupt());
        ASSERT_EQ(gLog.size(), 1u);
        EXPECT_NE(gLog[0].find(c.said), std::string::npos) << gLog[0];
        EXPECT_NE(gLog[0].find("kept aside as " + path + ".corrupt"), std::string::npos) << gLog[0];
        // Looks at the type and does not read the content, which for the pipe would block the
        // test.
        EXPECT_EQ(fs::symlink_status(path + ".corrupt").type(), c.kept);
        // The bad thing was moved and not copied, which leaves the name free for the save that
        // follows.
        EXPECT_FALSE(fs::exists(fs::symlink_status(path)));
        s.setIntegerForKey("A", 5);
        EXPECT_TRUE(s.flush());
        EXPECT_EQ(FileStore(path).getIntegerForKey("A"), 5);
    }
    fs::remove_all(dir);
    fs::create_directories(dir);
    fs::create_directories(path);
    write(path + "/mine.txt", "kept");
    FileStore s(path);
    EXPECT_EQ(read(path + ".corrupt/mine.txt"), "kept") << "a folder is kept aside whole";
}

TEST_F(StoreTest, ASaveLockThatIsASymbolicLinkIsReplacedNeverFollowed) {
    const std::string target = (dir / "elsewhere").string();
    // With no target, an open that followed the link could create a file there; with one, it could
    // disturb someone else's file. Both are tried.
    for (const bool targetExists : {false, true}) {
        SCOPED_TRACE(targetExists ? "pointing at a file" : "pointing nowhere");
        fs::remove_all(dir);
        fs::create_directories(dir);
        if (targetExists) write(target, "someone's");
        fs::create_symlink(target, path + ".lock");
        gLog.clear();
        resetLogOnce();
        FileStore s(path);
        s.setIntegerForKey("A", 1);
        EXPECT_TRUE(s.flush());
        EXPECT_EQ(FileStore(path).getIntegerForKey("A"), 1);
        EXPECT_EQ(fs::exists(target), targetExists) << "nothing is made where the link pointed";
        if (targetExists) {
            EXPECT_EQ(read(target), "someone's");
        }
        // symlink_status looks at the name itself; following the link would report on its target
        // instead.
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(path + ".lock")));
        // One line covers the load, the save and the second load: the link is gone after the first
        // replacement.
        ASSERT_EQ(gLog.size(), 1u);
        EXPECT_NE(gLog[0].find("was a symbolic link"), std::string::npos) << gLog[0];
    }
}

TEST_F(StoreTest, FailedSaveReportsAndKeepsThePreviousFile) {
    {
        FileStore s(path);
        s.setIntegerForKey("A", 1);
        ASSERT_TRUE(s.flush());
    }
    std::string before = read(path);
    // The save lock's place is taken by a directory, so the save cannot be made.
    fs::remove(path + ".lock");
    // A directory cannot be opened for writing, so the lock cannot be taken whatever rights the
    // test runs with.
    fs::create_directories(path + ".lock");
    FileStore s(path);
    s.setIntegerForKey("A", 2);
    // Cleared after the load, so only what flush says is counted.
    gLog.clear();
    EXPECT_FALSE(s.flush());
    ASSERT_EQ(gLog.size(), 1u);
    EXPECT_NE(gLog[0].find("previous file is unchanged"), std::string::npos);
    EXPECT_EQ(read(path), before);
    // The same failure again is not said again (a full disk would fill the log); after a save that worked
    // it is.
    EXPECT_FALSE(s.flush());
    EXPECT_EQ(gLog.size(), 1u);
    fs::remove(path + ".lock");
    // This save works, which writes A as 2 and lets the next failure be reported again.
    EXPECT_TRUE(s.flush());
    // The save that worked made a new lock file, which has to go before a directory can take its
    // name.
    fs::remove(path + ".lock");
    fs::create_directories(path + ".lock");
    EXPECT_FALSE(s.flush());
    EXPECT_EQ(gLog.size(), 2u);
    // A store whose folder cannot be written reads the file and writes nothing, saying nothing more.
    fs::remove(path + ".lock");
    gLog.clear();
    FileStore readOnly(path, FileStore::Saving::Off);
    EXPECT_EQ(readOnly.getIntegerForKey("A"), 2);
    readOnly.setIntegerForKey("A", 3);
    // With saving off, flush gives false but logs nothing, unlike a save that was tried and
    // failed.
    EXPECT_FALSE(readOnly.flush());
    // Still 2, from the last save that worked; the 3 stayed in the read-only store's memory.
    EXPECT_EQ(FileStore(path).getIntegerForKey("A"), 2);
    EXPECT_TRUE(gLog.empty());
    // A store in a directory that does not exist fails the same way, without a crash.
    FileStore nowhere((dir / "missing" / "store.txt").string());
    EXPECT_FALSE(nowhere.flush());
}

TEST_F(StoreTest, TwoCopiesSavingAtOnceNeverFailAndTheFileIsAlwaysOneWholeSave) {
    // Two copies of the game on one folder, each with its own progress, saving as fast as they can while a
    // third reads the file.
    std::map<std::string, int> mine[2];
    // The first copy holds 0 to 199 and the second 1000 to 1199 under the same keys. No key has
    // the same value in both, so a file with entries from each would equal neither map.
    for (int who = 0; who < 2; ++who)
        for (int k = 0; k < 200; ++k) mine[who]["KEY_" + std::to_string(k)] = who * 1000 + k;
    {
        // A whole file is there before the threads start, so the reader has no excuse for finding
        // it missing.
        FileStore first(path);
        for (auto& [k, v] : mine[0]) first.setIntegerForKey(k, v);
        ASSERT_TRUE(first.flush());
    }
    // running is 2 before either thread exists; if each thread counted itself in, the reading loop
    // could end before it began.
    std::atomic<int> failures{0}, running{2};
    auto copy = [&](int who) {
        FileStore s(path);
        for (auto& [k, v] : mine[who]) s.setIntegerForKey(k, v);
        for (int i = 0; i < 50; ++i)
            if (!s.flush()) ++failures;
        --running;
    };
    std::thread a(copy, 0), b(copy, 1);
    int reads = 0, mixed = 0;
    while (running > 0) {
        std::map<std::string, int> ints;
        std::map<std::string, bool> bools;
        std::string error;
        ++reads;
        // A read counts as mixed when the text does not parse, as with a half-written file, or
        // when it parses to neither copy's full set.
        if (!FileStore::parse(read(path), ints, bools, error) || (ints != mine[0] && ints != mine[1]))
            ++mixed;
    }
    a.join();
    b.join();
    EXPECT_EQ(failures, 0);
    EXPECT_EQ(mixed, 0) << "of " << reads << " reads";
    // The message is built only when the check fails, so gLog[0] is not touched while the log is
    // empty.
    EXPECT_TRUE(gLog.empty()) << gLog[0];
}

TEST_F(StoreTest, TemporaryFilesOfAKilledSaveGoAtTheNextStartButNotThoseOfASaveUnderWay) {
    write(path + ".tmp-Killed", "stitchloft-store 1\n");
    // Another copy is saving right now: its temporary file stays.
    const int other = ::open((path + ".lock").c_str(), O_RDWR | O_CREAT, 0644);
    ASSERT_GE(other, 0);
    ASSERT_EQ(::flock(other, LOCK_EX), 0);
    { FileStore s(path); }
    // Getting here also shows that the constructor does not wait for the lock: this same thread
    // holds it, so waiting would never end.
    EXPECT_TRUE(fs::exists(path + ".tmp-Killed"));
    ::close(other);
    { FileStore s(path); }
    // Closing the descriptor released the lock, so the next start could take it and clear the
    // leftover.
    EXPECT_FALSE(fs::exists(path + ".tmp-Killed"));
}
