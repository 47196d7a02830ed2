// The settings file and the encrypted resource archive: the archive opens with the settings' password and
// holds every archive picture, AES-256 encrypted; another password reads nothing; the password is written
// in no source file of the app. The packer itself: hostile names are stored as given (for unpacking tests),
// and a failed pack leaves the earlier archive in place; the same files always give the same bytes.
#include <gtest/gtest.h>
#include <unistd.h>
#include <zip.h>
#include <zlib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "assets/archive/ArchivePack.h"

namespace fs = std::filesystem;

namespace {

const fs::path kResources = fs::path(STITCHLOFT_BINARY_DIR) / "resources";
const fs::path kSource = STITCHLOFT_SOURCE_DIR;

using Zip = std::unique_ptr<zip_t, decltype(&zip_discard)>;

// Opens read-only with libzip's stricter consistency checks, so a damaged archive gives a null Zip
// instead of one that fails later. Callers must test the result before using get(). The deleter is
// zip_discard, which closes without writing anything back.
Zip openZip(const fs::path& p) {
    int err = 0;
    return Zip(zip_open(p.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &err), &zip_discard);
}

// The bytes of one entry read with `password`; false when it cannot be read with it.
bool readEntry(zip_t* za, const std::string& name, const std::string& password, std::string& out) {
    // A wrong password normally fails here, against the short check value that WinZip AES keeps
    // with each entry. That value is only two bytes, so a rare wrong password gets past it and is
    // caught by the authentication code while reading.
    zip_file_t* f = zip_fopen_encrypted(za, name.c_str(), 0, password.c_str());
    if (!f) return false;
    out.clear();
    char buf[8192];
    zip_int64_t n;
    while ((n = zip_fread(f, buf, sizeof buf)) > 0) out.append(buf, static_cast<std::size_t>(n));
    zip_fclose(f);
    // zip_fread gives 0 at the end of the entry and a negative number on an error. After an error
    // `out` may already hold some bytes, so use it only when this returns true. An empty entry
    // ends at the first read and counts as success.
    return n == 0;
}

// Reads in binary so that archives can be compared byte for byte. A file that cannot be opened
// gives the same empty string as an empty file.
std::string fileText(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Gives each test an empty folder of its own. The process id keeps test programs running at the
// same time apart, and SetUp first clears whatever an earlier process with the same id left.
// Pictures go into src and archives beside it, so an archive is never among the files being
// packed.
class TempDir : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("sl-archive-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir / "src");
    }
    void TearDown() override { fs::remove_all(dir); }
    fs::path dir;
};

}  // namespace

TEST(Settings, NameTheArchiveItsPasswordAndTheTwoPages) {
    auto s = assets::readSettings(kResources / "settings.ini");
    EXPECT_EQ(s["archive"], "Archive.zip");
    EXPECT_FALSE(s["archive_password"].empty());
    for (const char* page : {"rate_page", "more_games_page"})
        EXPECT_EQ(s[page].rfind("https://", 0), 0u) << page;
}

TEST(Settings, ThePasswordIsWrittenInNoSourceFile) {
    const std::string password = assets::readSettings(kResources / "settings.ini")["archive_password"];
    // Stops here on an empty password: find("") matches at position 0 of every file, and each one
    // would be reported.
    ASSERT_FALSE(password.empty());
    for (const char* top : {"engine", "game", "host", "platform", "tools", "assets"}) {
        // The directory iterator throws on a folder that does not exist, so an absent one is
        // skipped.
        if (!fs::is_directory(kSource / top)) continue;
        for (const auto& e : fs::recursive_directory_iterator(kSource / top)) {
            const std::string ext = e.path().extension().string();
            if (!e.is_regular_file() || (ext != ".cpp" && ext != ".h" && ext != ".java" && ext != ".py"))
                continue;
            // Compares positions, not texts, so a failure names the file without printing the
            // password.
            EXPECT_EQ(fileText(e.path()).find(password), std::string::npos) << e.path();
        }
    }
}

TEST(Archive, OpensWithTheSettingsPasswordAndHoldsEveryArchivePictureEncrypted) {
    const std::string password = assets::readSettings(kResources / "settings.ini")["archive_password"];
    Zip za = openZip(kResources / "Archive.zip");
    ASSERT_TRUE(za) << "Archive.zip is missing or broken";
    const auto names = assets::archiveContents(kSource / "assets" / "archive" / "contents.txt");
    // The terms add up to 93 names; adding a picture to contents.txt means changing them too. This
    // is also what makes names.front() below valid.
    ASSERT_EQ(names.size(), 3u + 16 + 11 + 21 + 13 + 29);
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        zip_stat_t st;
        // Names and encryption methods can be read without the password, so this loop decrypts
        // nothing; only the first entry is unpacked, further down.
        ASSERT_EQ(zip_stat(za.get(), name.c_str(), 0, &st), 0) << "not in the archive";
        EXPECT_EQ(st.encryption_method, ZIP_EM_AES_256);
        EXPECT_FALSE(fs::exists(kResources / name)) << "also lies loose in the resource folder";
    }
    std::string bytes;
    ASSERT_TRUE(readEntry(za.get(), names.front(), password, bytes));
    // The first name in contents.txt must therefore be a PNG. The escape ends after 89 because P
    // is not a hex digit.
    EXPECT_EQ(bytes.substr(0, 4), "\x89PNG");
    EXPECT_FALSE(readEntry(za.get(), names.front(), password + "x", bytes)) << "opened with a wrong password";
}

TEST_F(TempDir, PackerKeepsHostileNamesAndLeavesTheOldArchiveWhenItFails) {
    std::ofstream(dir / "src" / "A.png") << "picture";
    const fs::path out = dir / "Test.zip";
    auto r = assets::packArchive(dir / "src", out, "pw",
                                 {{"../evil.png", "x"}, {"/abs.png", "y"}, {"plain.txt", "z", false}});
    ASSERT_TRUE(r.ok) << r.message;
    // A.png from the folder plus the three entries passed in; the false on plain.txt asks for it
    // to be stored unencrypted.
    EXPECT_EQ(r.files, 4u);
    {
        Zip za = openZip(out);
        ASSERT_TRUE(za);
        std::string bytes;
        EXPECT_TRUE(readEntry(za.get(), "A.png", "pw", bytes));
        EXPECT_EQ(bytes, "picture");
        EXPECT_TRUE(readEntry(za.get(), "../evil.png", "pw", bytes));
        EXPECT_EQ(bytes, "x");
        zip_stat_t st;
        ASSERT_EQ(zip_stat(za.get(), "/abs.png", 0, &st), 0);
        ASSERT_EQ(zip_stat(za.get(), "plain.txt", 0, &st), 0);
        EXPECT_EQ(st.encryption_method, ZIP_EM_NONE);
    }
    const std::string before = fileText(out);
    // Two ways to fail: a source folder that does not exist, and an empty password. Each must name
    // the output file in its message, leave the archive's bytes as they were and leave no .tmp
    // file behind.
    for (auto [src, password] :
         {std::pair{dir / "nowhere", std::string("pw")}, {dir / "src", std::string()}}) {
        auto bad = assets::packArchive(src, out, password);
        EXPECT_FALSE(bad.ok);
        EXPECT_NE(bad.message.find(out.string()), std::string::npos) << bad.message;
        EXPECT_EQ(fileText(out), before);
        EXPECT_FALSE(fs::exists(out.string() + ".tmp"));
    }
}

// Two packs of the same files are the same bytes, whatever the files' times and modes, and the build's
// archive is what packing its pictures again gives. Every entry still reads back whole with the password,
// its checksum the plain file's (the game compares unpacked files by it), and no two entries share a key:
// the same bytes under two names are sealed differently.
TEST_F(TempDir, TheSameFilesPackIntoTheSameBytes) {
    std::string big;
    // The bytes run 0, 138, 25, ... and repeat every 251. At 40000 bytes the entry is longer than
    // readEntry's 8192-byte buffer, so reading it back takes several rounds of its loop.
    for (int i = 0; i < 40000; ++i) big += static_cast<char>((i * 7919) % 251);  // passes 64 KB deflated
    std::ofstream(dir / "src" / "big.bin", std::ios::binary) << big;
    std::ofstream(dir / "src" / "same.png") << "the same picture under two names";
    fs::create_directories(dir / "src" / "sub");
    std::ofstream(dir / "src" / "sub" / "same.png") << "the same picture under two names";
    std::ofstream(dir / "src" / "empty.png");
    ASSERT_TRUE(assets::packArchive(dir / "src", dir / "a.zip", "pw").ok);
    for (const auto& e : fs::recursive_directory_iterator(dir / "src")) {
        // Fifty hours is far beyond the two-second steps of ZIP's own time field, so a stored file
        // time would show up as a difference between a.zip and b.zip. The permissions are only
        // added to, which keeps the files readable for the second pack.
        fs::last_write_time(e.path(), fs::file_time_type::clock::now() - std::chrono::hours(50));
        fs::permissions(e.path(), fs::perms::group_write | fs::perms::others_write, fs::perm_options::add);
    }
    ASSERT_TRUE(assets::packArchive(dir / "src", dir / "b.zip", "pw").ok);
    // EXPECT_TRUE on the comparison, rather than EXPECT_EQ, keeps a failure from printing two
    // whole binary archives.
    EXPECT_TRUE(fileText(dir / "a.zip") == fileText(dir / "b.zip")) << "two packs differ";

    Zip za = openZip(dir / "a.zip");
    ASSERT_TRUE(za);
    const std::pair<const char*, std::string> expected[] = {
        {"big.bin", big},
        {"empty.png", ""},
        {"same.png", "the same picture under two names"},
        {"sub/same.png", "the same picture under two names"}};
    for (const auto& [name, data] : expected) {
        SCOPED_TRACE(name);
        std::string bytes;
        ASSERT_TRUE(readEntry(za.get(), name, "pw", bytes));
        EXPECT_EQ(bytes, data);
        zip_stat_t st;
        ASSERT_EQ(zip_stat(za.get(), name, 0, &st), 0);
        EXPECT_EQ(st.encryption_method, ZIP_EM_AES_256);
        // WinZip's AE-2 form of AES leaves this field zero, so entries written that way would fail
        // here, except empty.png, whose checksum is 0 anyway.
        EXPECT_EQ(st.crc,
                  ::crc32(0, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size())));
        EXPECT_FALSE(readEntry(za.get(), name, "px", bytes)) << "opened with a wrong password";
    }
    // Returns an entry's bytes as they lie in the archive, still encrypted, which is why no
    // password is needed. An entry that cannot be opened gives "".
    auto sealed = [&](const char* name) {
        std::string raw;
        zip_file_t* f = zip_fopen(za.get(), name, ZIP_FL_ENCRYPTED);
        char buf[256];
        for (zip_int64_t n; f && (n = zip_fread(f, buf, sizeof buf)) > 0;)
            raw.append(buf, static_cast<std::size_t>(n));
        if (f) zip_fclose(f);
        return raw;
    };
    // Without this, a failed read of same.png could pass the inequality below as a difference.
    EXPECT_FALSE(sealed("same.png").empty());
    EXPECT_NE(sealed("same.png"), sealed("sub/same.png"));

    const fs::path pictures = fs::path(STITCHLOFT_BINARY_DIR) / "archive_src";
    const std::string password = assets::readSettings(kResources / "settings.ini")["archive_password"];
    // Equal bytes need the same password as well as the same pictures, so the build's own is used.
    // The comparison also fails when Archive.zip is older than a change in archive_src.
    ASSERT_TRUE(assets::packArchive(pictures, dir / "again.zip", password).ok);
    EXPECT_TRUE(fileText(dir / "again.zip") == fileText(kResources / "Archive.zip"))
        << "the build's archive differs from its pictures packed again";
}
