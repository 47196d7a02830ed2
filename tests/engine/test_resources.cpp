// Pictures found by bare name: their sizes come from the header, and a picture larger than the game draws is
// refused there, logged once by name, before anything would decode it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "EngineFixture.h"
#include "engine/resources/Resources.h"
#include "tests/engine/PictureFolderTest.h"
#include "tests/engine/PngHeader.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

class PictureSizeTest : public PictureFolderTest {
  protected:
    PictureSizeTest() : PictureFolderTest("pictures-") {}
};

TEST_F(PictureSizeTest, PicturesLargerThanTheGameDrawsAreRefusedByNameOnce) {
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
    ASSERT_EQ(gLog.size(), refused.size());
    for (std::size_t i = 0; i < refused.size(); ++i) {
        EXPECT_NE(gLog[i].find("\"" + refused[i] + "\""), std::string::npos) << gLog[i];
        EXPECT_NE(gLog[i].find("more than the game draws (at most 4096 a side and 16 MB); it draws nothing"),
                  std::string::npos)
            << gLog[i];
    }
    EXPECT_NE(gLog[0].find("16000 x 16000 pixels"), std::string::npos) << gLog[0];
}

}  // namespace
