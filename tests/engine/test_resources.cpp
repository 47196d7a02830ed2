// Pictures found by bare name: their sizes come from the header, and a picture larger than the game draws is
// refused there, logged once by name, before anything would decode it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "EngineFixture.h"
#include "engine/resources/Resources.h"
#include "tests/engine/PictureFolderTest.h"
#include "tests/engine/PngHeader.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

// Writes small files into a folder, asks Resources for them by bare name and checks the Texture
// that comes back. The first test compares sizes on both sides of the drawing limits and counts
// the log lines. The second puts a MemorySource in a search folder's place and takes it away
// again, watching the same two Texture pointers change.
class PictureSizeTest : public PictureFolderTest {
  protected:
    PictureSizeTest() : PictureFolderTest("pictures-") {}
};

TEST_F(PictureSizeTest, PicturesLargerThanTheGameDrawsAreRefusedByNameOnce) {
    // At four bytes a pixel, 4096 x 1024 is 16777216 bytes, just allowed, while 2048 x 2049 is
    // 16785408, which is 8192 too many. The last case multiplies to 2^64 bytes, which is 0 in 64
    // bits, so a size check that multiplied first would let it through.
    const struct {
        const char* name;
        std::uint32_t width, height;
        bool drawn;
    } cases[] = {
        {"screen.png", 768, 1024, true},
        {"widest.png", 4096, 1024, true},  // 16 MB exactly
        {"tallest.png", 256, 4096, true},
        {"huge.png", 16000, 16000, false},
        {"too-wide.png", 4097, 1, false},
        {"too-many.png", 2048, 2049, false},  // each side fits, the pixels do not
        {"wrapping.png", 0x80000000u, 0x80000000u, false},
    };
    for (const auto& c : cases) writePngHeader((dir / c.name).string(), c.width, c.height);
    // The second pass asks for the same names again; the log count below shows that it added no
    // lines.
    for (int pass = 0; pass < 2; ++pass)
        for (const auto& c : cases) {
            const Texture* t = Resources::instance().texture(c.name);
            EXPECT_EQ(t->valid, c.drawn) << c.name;
            EXPECT_EQ(t->width, c.drawn ? static_cast<int>(c.width) : 0) << c.name;
            EXPECT_EQ(t->height, c.drawn ? static_cast<int>(c.height) : 0) << c.name;
        }
    std::vector<std::string> refused;
    for (const auto& c : cases)
        if (!c.drawn) refused.push_back(c.name);
    // Refusals are logged in the order the pictures were asked for, so entry i of the log belongs
    // to refused[i].
    ASSERT_EQ(gLog.size(), refused.size());
    for (std::size_t i = 0; i < refused.size(); ++i) {
        EXPECT_NE(gLog[i].find("\"" + refused[i] + "\""), std::string::npos) << gLog[i];
        EXPECT_NE(gLog[i].find("more than the game draws (at most 4096 a side and 16 MB); it draws nothing"),
                  std::string::npos)
            << gLog[i];
    }
    EXPECT_NE(gLog[0].find("16000 x 16000 pixels"), std::string::npos) << gLog[0];
}

// Files held in memory, as a source mounted in a folder's place.
struct MemorySource : ResourceSource {
    std::map<std::string, std::string> files;
    bool has(const std::string& name) const override { return files.count(name) > 0; }
    bool read(const std::string& name, std::string& out, std::string& error) const override {
        // The comma sets the error first and then gives false as the value returned.
        if (!has(name)) return error = "not here", false;
        out = files.at(name);
        return true;
    }
};

TEST_F(PictureSizeTest, AMountedFolderIsReadFromItsSourceAndNotFromTheDisk) {
    auto& res = Resources::instance();
    // The slash at the end matters: the full path expected below is this string with the bare name
    // put straight after it.
    const std::string folder = (dir / "Archive").string() + "/";
    fs::create_directories(folder);
    writePngHeader(folder + "on-disk.png", 8, 8);
    // Made outside the search folder only to get its bytes for the source. Its 40 x 30 differs
    // from the 8 x 8 on disk, so the width tells which picture was read.
    writePngHeader((dir / "header.png").string(), 40, 30);
    std::ostringstream png;
    png << std::ifstream(dir / "header.png", std::ios::binary).rdbuf();
    auto source = std::make_shared<MemorySource>();
    source->files = {{"inside.png", png.str()}, {"fire.plist", "<plist/>"}, {"bad.png", "not a picture"}};
    res.addSearchPath(folder);
    // Both pointers are kept through the mount and the unmount, so the checks below need Resources
    // to update a Texture in place, even one that was missing when first asked for.
    const Texture* inside = res.texture("inside.png");
    const Texture* onDisk = res.texture("on-disk.png");
    ASSERT_FALSE(inside->valid);
    ASSERT_TRUE(onDisk->valid);

    res.mount(folder, source);
    EXPECT_TRUE(inside->valid) << "a picture missing before is found in the source";
    EXPECT_EQ(inside->width, 40);
    EXPECT_EQ(inside->fullPath, folder + "inside.png");
    EXPECT_EQ(inside->source, source);
    EXPECT_EQ(inside->sourceName, "inside.png");
    EXPECT_FALSE(onDisk->valid) << "what lies on disk in the folder is not read";
    std::string text;
    EXPECT_TRUE(res.readFile("fire.plist", text));
    EXPECT_EQ(text, "<plist/>");
    EXPECT_FALSE(res.texture("bad.png")->valid);

    // Mounting null gives the folder back to the disk: inside.png was never written there and goes
    // missing, while on-disk.png is found again.
    res.mount(folder, nullptr);
    EXPECT_FALSE(inside->valid);
    EXPECT_TRUE(onDisk->valid);
    EXPECT_EQ(onDisk->source, nullptr);
}

}  // namespace
