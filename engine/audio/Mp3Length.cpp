#include "engine/audio/Mp3Length.h"

#include <cstdint>

namespace engine {

namespace {

struct Frame {
    std::size_t bytes = 0;
    int samples = 0;
    int rate = 0;
};

// The frame whose header starts at `p`, or one of zero bytes when `p` is no Layer III header.
Frame frameAt(const unsigned char* p, std::size_t left) {
    if (left < 4 || p[0] != 0xFF || (p[1] & 0xE0) != 0xE0) return {};
    const int version = (p[1] >> 3) & 3;  // 3 MPEG-1, 2 MPEG-2, 0 MPEG-2.5
    const int layer = (p[1] >> 1) & 3;    // 1 Layer III
    const int bitrateIndex = p[2] >> 4, rateIndex = (p[2] >> 2) & 3, padding = (p[2] >> 1) & 1;
    if (version == 1 || layer != 1 || bitrateIndex == 0 || bitrateIndex == 15 || rateIndex == 3) return {};
    static constexpr int kRates1[15] = {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320};
    static constexpr int kRates2[15] = {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160};
    static constexpr int kSampleRates[3] = {44100, 48000, 32000};
    const bool mpeg1 = version == 3;
    const int kbps = mpeg1 ? kRates1[bitrateIndex] : kRates2[bitrateIndex];
    const int rate = kSampleRates[rateIndex] >> (mpeg1 ? 0 : version == 2 ? 1 : 2);
    Frame f;
    f.samples = mpeg1 ? 1152 : 576;
    f.rate = rate;
    f.bytes = static_cast<std::size_t>((mpeg1 ? 144 : 72) * kbps * 1000 / rate + padding);
    return f;
}

bool hasTagAt(std::string_view bytes, std::size_t from, std::size_t to, std::string_view tag) {
    std::string_view part = bytes.substr(from, to - from);
    return part.find(tag) != std::string_view::npos;
}

}  // namespace

double mp3Seconds(std::string_view bytes) {
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t n = bytes.size();
    std::size_t pos = 0;
    if (n >= 10 && bytes.substr(0, 3) == "ID3") {
        const std::size_t size = (std::size_t(data[6] & 0x7F) << 21) | (std::size_t(data[7] & 0x7F) << 14) |
                                 (std::size_t(data[8] & 0x7F) << 7) | std::size_t(data[9] & 0x7F);
        pos = 10 + size + ((data[5] & 0x10) ? 10 : 0);
    }
    double seconds = 0;
    bool first = true;
    while (pos < n) {
        Frame f = frameAt(data + pos, n - pos);
        if (f.bytes == 0) {
            // Not a header: look for the next one (junk between frames, a trailing tag).
            if (!first && seconds > 0 && pos + 128 <= n && bytes.substr(pos, 3) == "TAG") break;
            ++pos;
            continue;
        }
        const std::size_t end = pos + f.bytes > n ? n : pos + f.bytes;
        // The encoder's first frame carries its header (frame count, gapless delay), not sound.
        const bool header = first && (hasTagAt(bytes, pos, end, "Xing") || hasTagAt(bytes, pos, end, "Info"));
        if (!header) seconds += static_cast<double>(f.samples) / f.rate;
        first = false;
        pos += f.bytes;
    }
    return seconds;
}

}  // namespace engine
