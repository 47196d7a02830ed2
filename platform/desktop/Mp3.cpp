/*
 * Decodes MP3 files through libmpg123 into 16-bit samples behind a WAV header, either all at once
 * into memory or piece by piece behind an SDL_RWops. The whole-file path leaves room for the
 * header and fills it in once the byte count is known. The streaming path has to name its size
 * first, so it scans the file, builds the header from that and decodes only as the reader asks. A
 * seek there just moves a position; the next read compares it with the decoder's own and
 * repositions when they differ.
 */
#include "platform/desktop/Mp3.h"

#include <SDL2/SDL_rwops.h>
#include <mpg123.h>

#include <algorithm>
#include <cstring>
#include <memory>

namespace platform {

namespace {

// unique_ptr calls this only for a non-null handle, so a failed mpg123_new needs no guard here.
// The close comes first because the delete frees the handle itself.
struct HandleCloser {
    void operator()(mpg123_handle* h) const {
        mpg123_close(h);
        mpg123_delete(h);
    }
};

// Little-endian whatever the host's byte order, as WAV wants: 44100 (0xAC44) is stored as 44 AC 00
// 00.
void put32(std::uint8_t* p, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}
void put16(std::uint8_t* p, std::uint16_t v) {
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
}

// 12 bytes of RIFF and WAVE, 24 of the format chunk and 8 of the data chunk's head.
constexpr std::size_t kWavHeader = 44;

// Fills exactly kWavHeader bytes at `h`; the samples must follow directly, 16-bit and interleaved.
void writeWavHeader(std::uint8_t* h, long rate, int channels, std::size_t dataBytes) {
    std::memcpy(h, "RIFF", 4);
    // The RIFF size leaves out its own first 8 bytes, so 44 - 8 = 36 bytes of header count, plus
    // the samples.
    put32(h + 4, static_cast<std::uint32_t>(36 + dataBytes));
    std::memcpy(h + 8, "WAVEfmt ", 8);
    put32(h + 16, 16);
    put16(h + 20, 1);  // PCM
    put16(h + 22, static_cast<std::uint16_t>(channels));
    put32(h + 24, static_cast<std::uint32_t>(rate));
    // Bytes per second, then bytes per sample of all channels: 44100 Hz stereo gives 176400 and 4.
    put32(h + 28, static_cast<std::uint32_t>(rate * channels * 2));
    put16(h + 32, static_cast<std::uint16_t>(channels * 2));
    put16(h + 34, 16);
    std::memcpy(h + 36, "data", 4);
    put32(h + 40, static_cast<std::uint32_t>(dataBytes));
}

// A quiet decoder opened on `path` with 16-bit output; null and `error` when it will not open.
std::unique_ptr<mpg123_handle, HandleCloser> openQuiet(const std::string& path, long& rate, int& channels,
                                                       std::string& error) {
    int err = MPG123_OK;
    std::unique_ptr<mpg123_handle, HandleCloser> h(mpg123_new(nullptr, &err));
    if (!h) {
        error = std::string("mpg123: ") + mpg123_plain_strerror(err);
        return nullptr;
    }
    // Set before the open, so notes made while the first frame is looked for are silenced too.
    mpg123_param(h.get(), MPG123_ADD_FLAGS, MPG123_QUIET, 0);
    int encoding = 0;
    if (mpg123_open_fixed(h.get(), path.c_str(), MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16) !=
            MPG123_OK ||
        mpg123_getformat(h.get(), &rate, &channels, &encoding) != MPG123_OK) {
        error = std::string("mpg123: ") + mpg123_strerror(h.get());
        return nullptr;
    }
    return h;
}

// The longest sound decoded: ten minutes of 48 kHz stereo, far beyond any of the game's.
constexpr std::size_t kMaxPcmBytes = std::size_t{10} * 60 * 48000 * 2 * 2;

}  // namespace

// Use `out` only when "" comes back: an error found midway can leave a blank header and part of
// the samples in it.
std::string decodeMp3(const std::string& path, DecodedMp3& out) {
    out = {};
    int err = MPG123_OK;
    std::unique_ptr<mpg123_handle, HandleCloser> h(mpg123_new(nullptr, &err));
    if (!h) return std::string("mpg123: ") + mpg123_plain_strerror(err);
    mpg123_param(h.get(), MPG123_ADD_FLAGS, MPG123_QUIET, 0);
    if (mpg123_open_fixed(h.get(), path.c_str(), MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16) !=
        MPG123_OK)
        return std::string("mpg123: ") + mpg123_strerror(h.get());
    long rate = 0;
    int channels = 0, encoding = 0;
    if (mpg123_getformat(h.get(), &rate, &channels, &encoding) != MPG123_OK)
        return std::string("mpg123: ") + mpg123_strerror(h.get());
    const off_t promised = mpg123_length(h.get());  // samples per channel by the stream's header, or < 0

    // Holds the header's place with zeros until the data size is known.
    out.wav.resize(kWavHeader);
    std::uint8_t buf[16384];
    int formats = 0;
    for (;;) {
        std::size_t got = 0;
        const int r = mpg123_read(h.get(), buf, sizeof buf, &got);
        // Appended before `r` is looked at, since the call that reports the end or an error may
        // still deliver bytes.
        out.wav.insert(out.wav.end(), buf, buf + got);
        // Checked after each block, so the buffer passes the 115,200,000-byte limit by less than
        // one 16 KB block.
        if (out.wav.size() - kWavHeader > kMaxPcmBytes) return "longer than ten minutes";
        if (r == MPG123_DONE) break;
        // One format report passes without remark; from the second on it is noted, and decoding
        // goes on.
        if (r == MPG123_NEW_FORMAT) {
            if (++formats > 1) out.damage = "its format changes midway";
            continue;
        }
        // An error before the first sample fails the file; after it, what was decoded is kept and
        // the error becomes the damage note.
        if (r != MPG123_OK) {
            if (out.wav.size() == kWavHeader) return std::string("mpg123: ") + mpg123_strerror(h.get());
            out.damage = std::string("decoding stopped early: ") + mpg123_strerror(h.get());
            break;
        }
    }
    const std::size_t data = out.wav.size() - kWavHeader;
    if (data == 0) return "no sound in it";
    const auto decoded = static_cast<off_t>(data / (2 * static_cast<std::size_t>(channels)));
    // Allows about one percent either way: for 1,000,000 promised samples, fewer than 990,000 or
    // more than 1,010,101 is noted. An unknown length or an earlier note skips the test.
    if (out.damage.empty() && promised > 0 &&
        (decoded * 100 < promised * 99 || decoded * 99 > promised * 100))
        out.damage = std::to_string(decoded) + " of the " + std::to_string(promised) +
                     " samples its header names decoded";
    writeWavHeader(out.wav.data(), rate, channels, data);
    return "";
}

namespace {

// The stream behind openMp3Stream(): a WAV header, then the samples as mpg123 decodes them. SDL_mixer reads
// and seeks it from its audio thread only.
struct Mp3Stream {
    std::unique_ptr<mpg123_handle, HandleCloser> h;
    std::uint8_t header[kWavHeader];
    // `size`, `pos` and `decoded` count bytes from the start of the WAV image, header included;
    // `frameBytes` is one sample of all channels, 2 for mono and 4 for stereo.
    std::int64_t frameBytes = 0, size = 0;
    std::int64_t pos = 0;      // where the reader is
    std::int64_t decoded = 0;  // the byte mpg123's next output is (at or after the header)

    std::size_t read(std::uint8_t* out, std::size_t want) {
        std::size_t done = 0;
        // The seek callback keeps `pos` within `size`, so the difference is never negative.
        want = static_cast<std::size_t>(std::min<std::int64_t>(static_cast<std::int64_t>(want), size - pos));
        // A read may span both parts: 100 bytes from position 0 take 44 from the header and 56
        // from the decoder.
        if (pos < static_cast<std::int64_t>(kWavHeader) && want > 0) {
            const std::size_t n = std::min(want, kWavHeader - static_cast<std::size_t>(pos));
            std::memcpy(out, header + pos, n);
            done = n;
            pos += static_cast<std::int64_t>(n);
        }
        // Reading straight through from the start never gets in here, as `decoded` begins right
        // after the header. In stereo, a seek to byte 51 goes to sample (51 - 44) / 4 = 1, which
        // starts at byte 48, and skips 3 bytes.
        if (done < want && decoded != pos) {
            // a seek: go to the sample holding `pos`, then skip to the byte itself
            const off_t sample =
                static_cast<off_t>((pos - static_cast<std::int64_t>(kWavHeader)) / frameBytes);
            if (mpg123_seek(h.get(), sample, SEEK_SET) < 0) return done;
            decoded = static_cast<std::int64_t>(kWavHeader) + sample * frameBytes;
            std::uint8_t skip[64];
            while (decoded < pos) {
                std::size_t got = 0;
                const auto n = static_cast<std::size_t>(std::min<std::int64_t>(sizeof skip, pos - decoded));
                const int r = mpg123_read(h.get(), skip, n, &got);
                decoded += static_cast<std::int64_t>(got);
                // Giving up leaves `decoded` behind `pos`, so the next read tries the seek again.
                if (got == 0 && r != MPG123_NEW_FORMAT) return done;
            }
        }
        while (done < want) {
            std::size_t got = 0;
            const int r = mpg123_read(h.get(), out + done, want - done, &got);
            done += got;
            pos += static_cast<std::int64_t>(got);
            // Keeps the two positions equal, so the next read carries on without a seek.
            decoded = pos;
            if (got == 0 && r != MPG123_NEW_FORMAT && r != MPG123_OK)
                break;  // the end, or damage past repair
        }
        return done;
    }
};

Mp3Stream* streamOf(SDL_RWops* rw) {
    return static_cast<Mp3Stream*>(rw->hidden.unknown.data1);
}

}  // namespace

SDL_RWops* openMp3Stream(const std::string& path, std::string& error) {
    auto s = std::make_unique<Mp3Stream>();
    long rate = 0;
    int channels = 0;
    s->h = openQuiet(path, rate, channels, error);
    if (!s->h) return nullptr;
    // The length the stream gives for itself (its header, or a quick scan of its frames; nothing decoded).
    mpg123_scan(s->h.get());
    // A WAV header must state its size before any sample is read, so a stream of unknown length is
    // refused like an empty one.
    const off_t samples = mpg123_length(s->h.get());
    if (samples <= 0) {
        error = "no sound in it";
        return nullptr;
    }
    s->frameBytes = 2 * channels;
    const std::int64_t data = static_cast<std::int64_t>(samples) * s->frameBytes;
    s->size = static_cast<std::int64_t>(kWavHeader) + data;
    s->decoded = static_cast<std::int64_t>(kWavHeader);
    writeWavHeader(s->header, rate, channels, static_cast<std::size_t>(data));
    SDL_RWops* rw = SDL_AllocRW();
    if (!rw) {
        error = "out of memory";
        return nullptr;
    }
    rw->type = SDL_RWOPS_UNKNOWN;
    // Released only now that the SDL_RWops exists; until here an early return frees the stream.
    rw->hidden.unknown.data1 = s.release();
    rw->size = [](SDL_RWops* r) -> Sint64 { return streamOf(r)->size; };
    rw->seek = [](SDL_RWops* r, Sint64 offset, int whence) -> Sint64 {
        Mp3Stream* m = streamOf(r);
        const Sint64 base = whence == RW_SEEK_SET ? 0 : whence == RW_SEEK_CUR ? m->pos : m->size;
        const Sint64 to = base + offset;
        if (to < 0) return -1;
        // A seek past the end stops at the end, while one before the start fails and moves
        // nothing.
        m->pos = std::min<Sint64>(to, m->size);
        return m->pos;
    };
    rw->read = [](SDL_RWops* r, void* ptr, std::size_t size, std::size_t n) -> std::size_t {
        // Guards the division below, which turns bytes into whole items: 10 bytes in items of 4
        // count as 2.
        if (size == 0) return 0;
        return streamOf(r)->read(static_cast<std::uint8_t*>(ptr), size * n) / size;
    };
    rw->write = [](SDL_RWops*, const void*, std::size_t, std::size_t) -> std::size_t { return 0; };
    rw->close = [](SDL_RWops* r) -> int {
        // Deleting the stream also closes its decoder; it goes first because it is reached through
        // `r`.
        delete streamOf(r);
        SDL_FreeRW(r);
        return 0;
    };
    return rw;
}

}  // namespace platform
