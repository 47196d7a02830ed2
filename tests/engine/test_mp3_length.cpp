// How long an MP3 plays, from its frame headers: the sum of its audio frames, with the tag and the encoder's
// header frame left out, junk between frames skipped, and the game's own voices measured as they are.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "engine/audio/Mp3Length.h"

namespace {

// One frame: MPEG-1 Layer III, 128 kbit/s, 44.1 kHz, no padding (417 bytes); `body` at its start after the
// header.
std::string frame(const std::string& body = "") {
    std::string f(417, '\0');
    f[0] = '\xFF';
    f[1] = '\xFB';
    f[2] = '\x90';
    f[3] = '\x64';
    f.replace(36, body.size(), body);
    return f;
}

std::string frames(int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += frame();
    return s;
}

constexpr double kFrame = 1152.0 / 44100;

TEST(Mp3Length, CountsAudioFramesOnly) {
    std::string id3 = std::string("ID3\x03\x00\x00\x00\x00\x00\x10", 10) + std::string(16, '\0');
    struct Case {
        const char* what;
        std::string bytes;
        double seconds;
    } cases[] = {
        {"plain frames", frames(10), 10 * kFrame},
        {"an ID3v2 tag first", id3 + frames(10), 10 * kFrame},
        {"the encoder's header frame", frame("Info") + frames(10), 10 * kFrame},
        {"junk between frames", frames(4) + "junk" + frames(6), 10 * kFrame},
        {"a cut last frame", frames(3) + frame().substr(0, 100), 4 * kFrame},
        {"no frame at all", std::string(2000, 'x'), 0},
        {"nothing", "", 0},
    };
    for (const Case& c : cases) EXPECT_NEAR(engine::mp3Seconds(c.bytes), c.seconds, 1e-9) << c.what;
}

TEST(Mp3Length, TheGamesVoicesLastAsLongAsTheirWords) {
    // The longest and a short one: the tailor's reply is a whole sentence, a praise word one word.
    auto seconds = [](const char* name) {
        std::ifstream in(std::string(STITCHLOFT_BINARY_DIR "/resources/") + name, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return engine::mp3Seconds(s.str());
    };
    const double reply = seconds("Chat_S2.mp3"), praise = seconds("Vocal_S_1.mp3");
    EXPECT_GT(reply, 3.0);
    EXPECT_LT(reply, 6.0);
    EXPECT_GT(praise, 0.3);
    EXPECT_LT(praise, 1.2);
}

}  // namespace
