// Finding the game's data folder beside the program (installed or in the build tree) and telling a whole
// folder from a missing, foreign or incomplete one.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/headless/HeadlessPlatform.h"
#include "programs/script/DataFolder.h"

namespace {

namespace fs = std::filesystem;

class DataFolderTest : public ::testing::Test {
  protected:
    void SetUp() override { root_ = fs::path(platform::makeTempDir("stitchloft-datafolder-")); }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(root_, ec);
    }
    // A data folder at `dir` holding `files`, with a files.list naming `listed`.
    static void makeFolder(const fs::path& dir, const std::vector<std::string>& files,
                           const std::vector<std::string>& listed) {
        fs::create_directories(dir);
        for (const auto& f : files) std::ofstream(dir / f) << "x";
        std::ofstream list(dir / "files.list");
        for (const auto& f : listed) list << f << "\n";
    }
    fs::path root_;
};

TEST_F(DataFolderTest, FoundInstalledBesideTheProgramThenInTheBuildTree) {
    const fs::path bin = root_ / "usr" / "games";
    const fs::path installed = (bin / programs::kInstalledDataFromProgram).lexically_normal();
    std::string error;
    EXPECT_EQ(programs::findDataFolder("", bin.string(), error), "");
    EXPECT_NE(error.find(installed.string()), std::string::npos) << error;
    EXPECT_NE(error.find((bin / "resources").string()), std::string::npos) << error;

    makeFolder(bin / "resources", {"a.png"}, {"a.png"});
    EXPECT_EQ(programs::findDataFolder("", bin.string(), error), (bin / "resources").string());
    makeFolder(installed, {"a.png"}, {"a.png"});
    EXPECT_EQ(programs::findDataFolder("", bin.string(), error), installed.string());
    // A folder given on the command line is taken as it is (and checked like any other).
    EXPECT_EQ(programs::findDataFolder("/given", bin.string(), error), "/given");
}

TEST_F(DataFolderTest, OnlyAWholeFolderPassesAndTheMessageNamesFolderAndFiles) {
    const fs::path whole = root_ / "whole", gaps = root_ / "gaps", foreign = root_ / "foreign",
                   empty = root_ / "empty";
    makeFolder(whole, {"a.png", "b.mp3"}, {"a.png", "b.mp3"});
    makeFolder(gaps, {"a.png"}, {"a.png", "b.mp3", "c.plist"});
    fs::create_directories(foreign);
    makeFolder(empty, {}, {});
    const fs::path linked = root_ / "linked";  // the font is a link to the system's file
    makeFolder(linked, {"a.png"}, {"a.png", "font.ttf", "more.ttf"});
    fs::create_symlink(linked / "a.png", linked / "font.ttf");
    fs::create_symlink(root_ / "uninstalled.ttf", linked / "more.ttf");
    const struct {
        fs::path dir;
        std::vector<std::string> says;
    } cases[] = {
        {whole, {}},
        {gaps, {gaps.string(), "incomplete", "2 of 3 files missing", "b.mp3", "c.plist"}},
        {foreign, {foreign.string(), "files.list"}},
        {empty, {empty.string(), "empty"}},
        {linked, {linked.string(), "1 of 3 files missing ('more.ttf')"}},
        {root_ / "nowhere", {(root_ / "nowhere").string(), "does not exist"}},
    };
    for (const auto& c : cases) {
        std::string error = programs::checkDataFolder(c.dir.string());
        EXPECT_EQ(error.empty(), c.says.empty()) << c.dir << ": " << error;
        for (const auto& s : c.says) EXPECT_NE(error.find(s), std::string::npos) << c.dir << ": " << error;
    }
}

TEST_F(DataFolderTest, ListedNamesStayInsideTheFolderAndAreShownShortAndEscaped) {
    // Names that lead out of the folder count for nothing, even where what they name exists.
    for (const std::string& outside :
         {std::string("/etc/passwd"), std::string("../../../../../../etc/passwd"), std::string("."),
          std::string("a/../../x"), std::string("a\x1b[2J")}) {
        const fs::path dir = root_ / "outside";
        fs::remove_all(dir);
        makeFolder(dir, {"a.png"}, {"a.png", outside});
        const std::string error = programs::checkDataFolder(dir.string());
        EXPECT_NE(error.find("not a name inside the folder"), std::string::npos) << outside << ": " << error;
        EXPECT_EQ(error.find('\x1b'), std::string::npos) << error;
    }
    // Missing names of 100,000 bytes: of letters, and of bytes that are not UTF-8.
    for (const std::string& hostile : {std::string(100000, 'n'), std::string(100000, '\x80')}) {
        makeFolder(root_ / "long", {"a.png"}, {"a.png", hostile});
        const std::string error = programs::checkDataFolder((root_ / "long").string());
        EXPECT_NE(error.find("1 of 2 files missing"), std::string::npos) << error.substr(0, 300);
        EXPECT_LT(error.size(), 400u) << error.substr(0, 400);
        EXPECT_EQ(error.find('\x80'), std::string::npos) << error.substr(0, 400);
    }
}

}  // namespace
