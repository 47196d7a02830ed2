// Sound generator: renders one sound of the catalogue (sounds.txt) into an MP3 in the resource folder.
//   sl_soundgen <catalogue> <file name> <output.mp3> <work folder>
// Effects, tool loops and the tune are synthesised here (mono, 44.1 kHz, from a random source seeded by the
// file name, so every build gives the same sound); voices are spoken by festival's HTS voice or by flite (see
// kVoices) and cleaned up here; lame encodes. The tools run sealed in the work folder (see Sealed) and write
// only files there. Loops are rendered on a ring (every event and filter tail wraps round the end), so the
// last sample runs on into the first without a click; lame's gapless header tells the decoder to drop its
// padding. A sound whose catalogue line and generator are unchanged since the last run is kept
// (work/<name>.key). The output is written to a temporary file and renamed, so a failed run never leaves a
// half-made sound.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr int kRate = 44100;
constexpr double kPi = 3.14159265358979323846;

using Buffer = std::vector<float>;

struct Failure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// ---------------------------------------------------------------- catalogue

struct Entry {
    std::string file, recipe, arg, text;
    std::string line;  // the whole line, part of the cache key
};

std::string trim(const std::string& s) {
    auto b = s.find_first_not_of(" \t\r");
    if (b == std::string::npos) return "";
    auto e = s.find_last_not_of(" \t\r");
    return s.substr(b, e - b + 1);
}

Entry findEntry(const std::string& catalogue, const std::string& file) {
    std::ifstream in(catalogue);
    if (!in) throw Failure("cannot read the sound catalogue " + catalogue);
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        std::string t = trim(line);
        if (t.empty() || t[0] == '#') continue;
        std::vector<std::string> f;
        std::stringstream ss(t);
        std::string part;
        while (std::getline(ss, part, '|')) f.push_back(trim(part));
        if (f.size() < 3)
            throw Failure(catalogue + ":" + std::to_string(number) + ": needs name | recipe | argument");
        if (f[0] != file) continue;
        return Entry{f[0], f[1], f[2], f.size() > 3 ? f[3] : "", t};
    }
    throw Failure(file + " is not in the sound catalogue " + catalogue);
}

// ---------------------------------------------------------------- building blocks

struct Rng {
    std::uint64_t s;
    explicit Rng(const std::string& seed) : s(1469598103934665603ull) {
        for (unsigned char c : seed) s = (s ^ c) * 1099511628211ull;
    }
    std::uint64_t next() {  // splitmix64
        std::uint64_t z = (s += 0x9e3779b97f4a7c15ull);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
        return z ^ (z >> 31);
    }
    double unit() { return (next() >> 11) * (1.0 / 9007199254740992.0); }  // [0, 1)
    double pm1() { return unit() * 2 - 1; }                                // [-1, 1)
};

double midiHz(int note) {
    return 440.0 * std::pow(2.0, (note - 69) / 12.0);
}
long samples(double seconds) {
    return std::lround(seconds * kRate);
}

// A second-order filter (the usual cookbook forms).
struct Biquad {
    double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0, x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    enum Kind { LowPass, HighPass, BandPass };
    Biquad(Kind k, double hz, double q) {
        double w = 2 * kPi * hz / kRate, c = std::cos(w), al = std::sin(w) / (2 * q), a0 = 1 + al;
        switch (k) {
            case LowPass:
                b0 = (1 - c) / 2, b1 = 1 - c, b2 = (1 - c) / 2;
                break;
            case HighPass:
                b0 = (1 + c) / 2, b1 = -(1 + c), b2 = (1 + c) / 2;
                break;
            case BandPass:
                b0 = al, b1 = 0, b2 = -al;
                break;
        }
        a1 = -2 * c, a2 = 1 - al;
        b0 /= a0, b1 /= a0, b2 /= a0, a1 /= a0, a2 /= a0;
    }
    double operator()(double x) {
        double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
        x2 = x1, x1 = x, y2 = y1, y1 = y;
        return y;
    }
};

// Filters a loop as a ring: a first lap settles the filter, the second is kept, so the end meets the start.
void ringFilter(Buffer& b, Biquad f) {
    Buffer out(b.size());
    for (int lap = 0; lap < 2; ++lap)
        for (std::size_t i = 0; i < b.size(); ++i) {
            double y = f(b[i]);
            if (lap == 1) out[i] = static_cast<float>(y);
        }
    b.swap(out);
}

// A mixing buffer; on a ring, writes past the end come round to the start.
struct Mix {
    Buffer b;
    bool ring;
    Mix(double seconds, bool isRing) : b(static_cast<std::size_t>(samples(seconds)), 0.0f), ring(isRing) {}
    void add(long i, double v) {
        long n = static_cast<long>(b.size());
        if (ring) i = ((i % n) + n) % n;
        if (i >= 0 && i < n) b[static_cast<std::size_t>(i)] += static_cast<float>(v);
    }
    void add(double at, const Buffer& src, double gain) {
        long s = samples(at);
        for (std::size_t i = 0; i < src.size(); ++i) add(s + static_cast<long>(i), src[i] * gain);
    }
};

// A bell or mallet: partials (ratio, amplitude, decay time) with a 3 ms attack.
struct Partial {
    double ratio, amp, decay;
};
Buffer struck(double hz, double seconds, const std::vector<Partial>& partials) {
    Buffer out(static_cast<std::size_t>(samples(seconds)));
    for (std::size_t i = 0; i < out.size(); ++i) {
        double t = static_cast<double>(i) / kRate, v = 0;
        for (const Partial& p : partials)
            v += p.amp * std::exp(-t / p.decay) * std::sin(2 * kPi * hz * p.ratio * t);
        out[i] = static_cast<float>(v * std::min(1.0, t / 0.003));
    }
    return out;
}
Buffer bell(double hz, double seconds) {
    return struck(hz, seconds, {{1, 1, 0.35}, {2.0, 0.35, 0.18}, {3.01, 0.15, 0.09}, {4.23, 0.12, 0.05}});
}
Buffer mallet(double hz, double seconds) {
    return struck(hz, seconds, {{1, 1, 0.32}, {2.0, 0.18, 0.12}, {3.93, 0.2, 0.03}});
}

// A tone gliding from hz0 to hz1 with an exponential decay; `square` adds odd harmonics for a hollow sound.
Buffer glide(double hz0, double hz1, double seconds, double decay, double square = 0) {
    Buffer out(static_cast<std::size_t>(samples(seconds)));
    double phase = 0;
    for (std::size_t i = 0; i < out.size(); ++i) {
        double t = static_cast<double>(i) / kRate, k = t / seconds;
        phase += 2 * kPi * (hz0 * std::pow(hz1 / hz0, k)) / kRate;
        double v = std::sin(phase) + square * (std::sin(3 * phase) / 3 + std::sin(5 * phase) / 5);
        out[i] = static_cast<float>(v * std::exp(-t / decay) * std::min(1.0, t / 0.002));
    }
    return out;
}

// Filtered noise with an attack and an exponential decay.
Buffer noiseBurst(Rng& rng, double seconds, Biquad filter, double attack, double decay) {
    Buffer out(static_cast<std::size_t>(samples(seconds)));
    for (std::size_t i = 0; i < out.size(); ++i) {
        double t = static_cast<double>(i) / kRate;
        double env = std::min(1.0, t / std::max(attack, 1e-4)) * std::exp(-t / decay);
        out[i] = static_cast<float>(filter(rng.pm1()) * env);
    }
    return out;
}

// A plucked string (a delay line with a soft averaging filter).
Buffer pluck(Rng& rng, double hz, double seconds, double damping) {
    std::size_t n = static_cast<std::size_t>(std::max(2.0, std::round(kRate / hz)));
    std::vector<double> line(n);
    for (double& v : line) v = rng.pm1();
    Buffer out(static_cast<std::size_t>(samples(seconds)));
    double prev = 0;
    for (std::size_t i = 0; i < out.size(); ++i) {
        std::size_t k = i % n;
        double v = line[k];
        line[k] = damping * 0.5 * (v + line[(k + 1) % n]);
        prev = 0.7 * v + 0.3 * prev;
        out[i] = static_cast<float>(prev);
    }
    return out;
}

void scalePeak(Buffer& b, double peak) {
    float m = 0;
    for (float v : b) m = std::max(m, std::fabs(v));
    if (m <= 0) throw Failure("rendered silence");
    for (float& v : b) v = static_cast<float>(v * peak / m);
}

// Cuts the near-silent tail of an effect (below 1/1000 of full scale), keeping `keep` seconds after it.
void trimTail(Buffer& b, double keep) {
    std::size_t last = b.size();
    while (last > 0 && std::fabs(b[last - 1]) < 0.001f) --last;
    b.resize(std::min(b.size(), last + static_cast<std::size_t>(samples(keep))));
}

// A ring must run on from its last sample into its first no more sharply than it moves anywhere inside.
void checkSeam(const Buffer& b, const std::string& name) {
    float widest = 0;
    for (std::size_t i = 1; i < b.size(); ++i) widest = std::max(widest, std::fabs(b[i] - b[i - 1]));
    if (b.size() < 2 || std::fabs(b.front() - b.back()) > widest)
        throw Failure("loop \"" + name + "\" jumps where it comes round");
}

// Fades in over `in` and out over `out` seconds (effects only; loops keep their ends).
void fadeEnds(Buffer& b, double in, double out) {
    long n = static_cast<long>(b.size()), fi = std::min(n, samples(in)), fo = std::min(n, samples(out));
    for (long i = 0; i < fi; ++i) b[static_cast<std::size_t>(i)] *= static_cast<float>(i) / fi;
    for (long i = 0; i < fo; ++i) b[static_cast<std::size_t>(n - 1 - i)] *= static_cast<float>(i) / fo;
}

// ---------------------------------------------------------------- effects

Buffer tap(int n, Rng& rng) {
    Mix m(0.4, false);
    switch (n) {
        case 1:  // button: a soft wooden pop
            m.add(0.0, glide(620, 300, 0.12, 0.035), 1.0);
            m.add(0.0, noiseBurst(rng, 0.01, Biquad(Biquad::BandPass, 2500, 1.0), 0.0005, 0.002), 0.5);
            break;
        case 2:  // Play: a bright two-note bloop
            m.add(0.0, glide(520, 700, 0.1, 0.05, 0.3), 0.8);
            m.add(0.08, glide(780, 1050, 0.16, 0.07, 0.3), 0.8);
            break;
        case 3:  // wood block
            m.add(0.0, glide(900, 860, 0.1, 0.025), 1.0);
            m.add(0.0, noiseBurst(rng, 0.02, Biquad(Biquad::BandPass, 1800, 3.0), 0.0005, 0.004), 0.6);
            break;
        case 4:  // bubble
            m.add(0.0, glide(300, 1000, 0.1, 0.05), 1.0);
            break;
        case 5:  // a sewn segment: a small bell
            m.add(0.0, bell(midiHz(84), 0.4), 0.9);
            break;
        case 6:  // a pin: a metal tink
            m.add(0.0, struck(2350, 0.2, {{1, 1, 0.05}, {1.58, 0.6, 0.03}, {2.7, 0.3, 0.015}}), 1.0);
            break;
        case 7:  // a catch in the basket: a happy upward plop
            m.add(0.0, glide(380, 820, 0.12, 0.06), 1.0);
            m.add(0.06, bell(midiHz(91), 0.2), 0.3);
            break;
        case 8:  // right: a clear high tick
            m.add(0.0, glide(1320, 1320, 0.09, 0.025, 0.2), 1.0);
            break;
        case 9:  // wrong or missed: a low falling bonk
            m.add(0.0, glide(320, 150, 0.25, 0.08, 0.6), 1.0);
            break;
        case 11:  // the camera: a shutter's click-clack over a soft thump
            m.add(0.0, noiseBurst(rng, 0.012, Biquad(Biquad::BandPass, 3400, 1.2), 0.0003, 0.003), 1.0);
            m.add(0.0, glide(260, 180, 0.05, 0.012), 0.5);
            m.add(0.085, noiseBurst(rng, 0.016, Biquad(Biquad::BandPass, 2600, 1.0), 0.0003, 0.004), 0.8);
            m.add(0.085, glide(220, 150, 0.06, 0.015), 0.4);
            break;
        default:  // a light tool tap
            m.add(0.0, glide(1000, 700, 0.06, 0.015), 0.9);
            m.add(0.0, noiseBurst(rng, 0.01, Biquad(Biquad::HighPass, 3000, 0.7), 0.0003, 0.002), 0.5);
            break;
    }
    scalePeak(m.b, 0.7);
    trimTail(m.b, 0.01);
    fadeEnds(m.b, 0.0005, 0.03);
    return m.b;
}

// High glints scattered over [from, from + span) seconds.
void glints(Mix& m, Rng& rng, double from, double span, int count, double gain) {
    for (int i = 0; i < count; ++i) {
        double at = from + span * rng.unit(), hz = 2500 + 3500 * rng.unit();
        m.add(at, struck(hz, 0.12, {{1, 1, 0.03}}), gain * (0.5 + 0.5 * rng.unit()));
    }
}

Buffer sparkle(int n, Rng& rng) {
    Mix m(1.4, false);
    auto notes = [&](std::vector<int> seq, double step, double gain) {
        for (std::size_t i = 0; i < seq.size(); ++i) m.add(step * i, bell(midiHz(seq[i]), 0.7), gain);
    };
    switch (n) {
        case 2:  // thread chosen: three notes up
            notes({88, 91, 96}, 0.08, 0.5);
            glints(m, rng, 0.15, 0.4, 6, 0.25);
            m.b.resize(static_cast<std::size_t>(samples(0.9)));
            break;
        case 3:  // a twinkle coming down
            notes({96, 93, 91, 88}, 0.06, 0.4);
            glints(m, rng, 0.0, 0.4, 8, 0.3);
            m.b.resize(static_cast<std::size_t>(samples(0.8)));
            break;
        case 4:  // pick-up: a quick rising blip
            m.add(0.0, glide(900, 2200, 0.18, 0.08), 0.6);
            glints(m, rng, 0.05, 0.12, 3, 0.25);
            m.b.resize(static_cast<std::size_t>(samples(0.35)));
            break;
        case 5:  // task done: a full arpeggio with shimmer
            notes({84, 88, 91, 96}, 0.09, 0.5);
            m.add(0.36, bell(midiHz(100), 0.9), 0.3);
            glints(m, rng, 0.2, 0.8, 14, 0.22);
            break;
        case 6:  // reached: two bright bells together
            m.add(0.0, bell(midiHz(91), 0.6), 0.6);
            m.add(0.0, bell(midiHz(98), 0.6), 0.4);
            glints(m, rng, 0.0, 0.3, 5, 0.25);
            m.b.resize(static_cast<std::size_t>(samples(0.7)));
            break;
        default:  // let go: a soft fall of two notes
            notes({91, 84}, 0.08, 0.45);
            m.b.resize(static_cast<std::size_t>(samples(0.45)));
            break;
    }
    scalePeak(m.b, 0.6);
    trimTail(m.b, 0.02);
    fadeEnds(m.b, 0.0005, 0.08);
    return m.b;
}

// A measurement taken: the tape runs back with a ratchet, then a chime one step higher each time.
Buffer measure(int n, Rng& rng) {
    Mix m(1.1, false);
    double at = 0;
    for (int i = 0; i < 14; ++i) {
        m.add(at, noiseBurst(rng, 0.006, Biquad(Biquad::BandPass, 3200, 2.0), 0.0003, 0.0015),
              0.5 - 0.02 * i);
        at += 0.028 - 0.0012 * i;
    }
    const int chime[] = {84, 86, 88, 91};
    m.add(0.3, bell(midiHz(chime[std::clamp(n, 1, 4) - 1]), 0.8), 0.8);
    m.add(0.3, bell(midiHz(chime[std::clamp(n, 1, 4) - 1] + 12), 0.5), 0.25);
    scalePeak(m.b, 0.65);
    trimTail(m.b, 0.02);
    fadeEnds(m.b, 0.0005, 0.1);
    return m.b;
}

// ---------------------------------------------------------------- tool loops (rings)

// Noise on a ring: white noise filtered round the ring so it has no seam.
Buffer ringNoise(Rng& rng, double seconds, std::initializer_list<Biquad> filters) {
    Buffer b(static_cast<std::size_t>(samples(seconds)));
    for (float& v : b) v = static_cast<float>(rng.pm1());
    for (const Biquad& f : filters) ringFilter(b, f);
    return b;
}

Buffer loop(const std::string& kind, Rng& rng) {
    if (kind == "twizzer") {  // a small machine: motor hum under a steady clatter, ten strokes a second
        const double len = 1.2;
        Mix m(len, true);
        for (std::size_t i = 0; i < m.b.size(); ++i) {
            double t = static_cast<double>(i) / kRate;  // 100 Hz and its harmonics repeat exactly in 1.2 s
            m.b[i] +=
                static_cast<float>(0.10 * std::sin(2 * kPi * 100 * t) + 0.05 * std::sin(2 * kPi * 200 * t) +
                                   0.025 * std::sin(2 * kPi * 300 * t));
        }
        for (int k = 0; k < 12; ++k) {
            double at = k * len / 12, accent = k % 2 ? 0.7 : 1.0;
            m.add(at, noiseBurst(rng, 0.03, Biquad(Biquad::BandPass, 2600, 1.5), 0.0005, 0.006),
                  0.9 * accent);
            m.add(at, glide(190, 140, 0.05, 0.015), 0.35 * accent);
        }
        scalePeak(m.b, 0.5);
        return m.b;
    }
    if (kind == "spray") {  // a pump spray: two bursts of mist and a drip, quiet between
        const double len = 1.5;
        Mix m(len, true);
        for (double at : {0.05, 0.8}) {
            Buffer mist(static_cast<std::size_t>(samples(0.5)));
            Biquad hp(Biquad::HighPass, 2500, 0.7), bp(Biquad::BandPass, 6500, 0.6);
            for (std::size_t i = 0; i < mist.size(); ++i) {
                double t = static_cast<double>(i) / kRate;
                double env = std::min(1.0, t / 0.015) * std::exp(-t / 0.18) * std::min(1.0, (0.5 - t) / 0.08);
                mist[i] = static_cast<float>(bp(hp(rng.pm1())) * env);
            }
            m.add(at, mist, 1.0);
        }
        m.add(0.6, glide(1500, 2400, 0.06, 0.02), 0.08);
        scalePeak(m.b, 0.5);
        return m.b;
    }
    if (kind == "steam") {  // a steam iron: a breathing hiss over a low rumble, with a puff each second
        const double len = 2.0;
        Buffer hiss = ringNoise(rng, len, {Biquad(Biquad::BandPass, 4200, 0.6)});
        Buffer rumble =
            ringNoise(rng, len, {Biquad(Biquad::LowPass, 260, 0.7), Biquad(Biquad::LowPass, 260, 0.7)});
        scalePeak(hiss, 1.0);
        scalePeak(rumble, 1.0);
        Mix m(len, true);
        for (std::size_t i = 0; i < m.b.size(); ++i) {
            double t = static_cast<double>(i) / kRate;  // 0.5 Hz and 1.5 Hz repeat exactly in 2 s
            double breath = 0.75 + 0.18 * std::sin(2 * kPi * 0.5 * t) + 0.07 * std::sin(2 * kPi * 1.5 * t);
            m.b[i] = static_cast<float>(0.45 * hiss[i] * breath + 0.35 * rumble[i]);
        }
        for (double at : {0.3, 1.3})
            m.add(at, noiseBurst(rng, 0.45, Biquad(Biquad::BandPass, 3000, 0.8), 0.04, 0.12), 0.6);
        scalePeak(m.b, 0.45);
        return m.b;
    }
    if (kind == "pen") {  // a felt pen on cloth: scratchy strokes, three to a loop
        const double len = 1.2;
        Buffer scratch =
            ringNoise(rng, len, {Biquad(Biquad::BandPass, 3500, 1.2), Biquad(Biquad::HighPass, 1200, 0.7)});
        Buffer grain = ringNoise(rng, len, {Biquad(Biquad::LowPass, 40, 0.7)});
        scalePeak(scratch, 1.0);
        scalePeak(grain, 1.0);
        Buffer b(scratch.size());
        for (std::size_t i = 0; i < b.size(); ++i) {
            double t = static_cast<double>(i) / kRate, s = std::sin(kPi * t / 0.4);  // a stroke every 0.4 s
            b[i] = static_cast<float>(scratch[i] * (0.25 + 0.75 * s * s) * (0.75 + 0.25 * grain[i]));
        }
        scalePeak(b, 0.45);
        return b;
    }
    if (kind == "tape") {  // a measuring tape pulled out: a fine ratchet over a swish, swelling twice a loop
        const double len = 1.0;
        Buffer swish = ringNoise(rng, len, {Biquad(Biquad::BandPass, 1600, 0.9)});
        scalePeak(swish, 1.0);
        Mix m(len, true);
        for (std::size_t i = 0; i < m.b.size(); ++i) {
            double t = static_cast<double>(i) / kRate, s = std::sin(kPi * t / 0.5);
            m.b[i] = static_cast<float>(swish[i] * (0.2 + 0.5 * s * s));
        }
        for (int k = 0; k < 24; ++k)
            m.add(k * len / 24, noiseBurst(rng, 0.006, Biquad(Biquad::BandPass, 3800, 2.5), 0.0002, 0.0012),
                  0.6);
        scalePeak(m.b, 0.45);
        return m.b;
    }
    throw Failure("no loop named \"" + kind + "\"");
}

// ---------------------------------------------------------------- the tune

// A cheerful 16-bar tune in C major at 120 beats a minute (32 s): mallet melody, plucked off-beat chords,
// a bouncing bass and light drums. Rendered on a ring, so the last bar's tails ring into the first bar.
Buffer tune(Rng& rng) {
    const double beat = 0.5, bar = 4 * beat, eighth = beat / 2;
    const int bars = 16;
    Mix m(bars * bar, true);
    // chords: root note (MIDI, octave 3) and minor flag
    struct Chord {
        int root;
        bool minor;
    };
    const Chord C{48, false}, G{43, false}, Am{45, true}, F{41, false}, Em{40, true};
    const Chord chords[bars] = {C, G, Am, F, C, G, F, G, F, G, Em, Am, F, G, C, G};
    // melody: per bar, (note, eighths); note 0 is a rest
    const std::vector<std::pair<int, int>> melody[bars] = {
        {{76, 2}, {79, 2}, {76, 1}, {74, 1}, {72, 2}}, {{74, 2}, {71, 2}, {74, 2}, {79, 2}},
        {{72, 2}, {76, 2}, {81, 3}, {79, 1}},          {{77, 2}, {76, 1}, {74, 1}, {72, 2}, {69, 2}},
        {{76, 2}, {79, 2}, {84, 2}, {79, 2}},          {{83, 2}, {81, 1}, {79, 1}, {74, 4}},
        {{81, 2}, {79, 1}, {77, 1}, {76, 2}, {77, 2}}, {{74, 2}, {67, 2}, {71, 2}, {74, 2}},
        {{72, 1}, {74, 1}, {77, 2}, {81, 2}, {77, 2}}, {{74, 1}, {76, 1}, {79, 2}, {83, 2}, {79, 2}},
        {{76, 2}, {79, 2}, {83, 2}, {79, 2}},          {{81, 3}, {79, 1}, {76, 2}, {72, 2}},
        {{77, 2}, {81, 2}, {84, 2}, {81, 2}},          {{79, 2}, {83, 2}, {86, 2}, {83, 2}},
        {{84, 3}, {79, 1}, {76, 2}, {79, 2}},          {{74, 2}, {76, 1}, {77, 1}, {79, 2}, {71, 2}},
    };
    for (int b = 0; b < bars; ++b) {
        double t0 = b * bar;
        int slot = 0;
        for (auto [note, len] : melody[b]) {
            if (len <= 0) throw Failure("BG_S11.mp3: bar " + std::to_string(b + 1) + " has an empty note");
            if (note > 0) m.add(t0 + slot * eighth, mallet(midiHz(note), len * eighth + 0.6), 0.30);
            slot += len;
        }
        if (slot != 8)
            throw Failure("BG_S11.mp3: bar " + std::to_string(b + 1) + " does not fill four beats");

        const Chord& c = chords[b];
        int third = c.minor ? 3 : 4;
        // bass: root on 1, fifth on 3, root again on the last eighth
        m.add(t0, glide(midiHz(c.root - 12), midiHz(c.root - 12), 0.9, 0.35, 0.25), 0.30);
        m.add(t0 + 2 * beat, glide(midiHz(c.root - 5), midiHz(c.root - 5), 0.9, 0.35, 0.25), 0.26);
        m.add(t0 + 7 * eighth, glide(midiHz(c.root - 12), midiHz(c.root - 12), 0.5, 0.2, 0.25), 0.18);
        // plucked chords on the off-beats, lightly strummed
        for (int k = 0; k < 4; ++k) {
            double at = t0 + k * beat + eighth;
            int tones[3] = {c.root + 12, c.root + 12 + third, c.root + 19};
            for (int j = 0; j < 3; ++j)
                m.add(at + 0.008 * j, pluck(rng, midiHz(tones[j]), 0.45, 0.994), 0.10);
        }
        // drums: soft kick on 1 and 3, a clap on 2 and 4, a shaker on every eighth
        for (int k : {0, 2}) m.add(t0 + k * beat, glide(130, 45, 0.25, 0.08), 0.45);
        for (int k : {1, 3})
            m.add(t0 + k * beat, noiseBurst(rng, 0.15, Biquad(Biquad::BandPass, 1500, 0.9), 0.001, 0.035),
                  0.22);
        for (int k = 0; k < 8; ++k)
            m.add(t0 + k * eighth, noiseBurst(rng, 0.05, Biquad(Biquad::HighPass, 7000, 0.7), 0.001, 0.012),
                  k % 2 ? 0.10 : 0.06);
    }
    for (float& v : m.b)
        v = static_cast<float>(std::tanh(1.2 * v));  // gentle glue, no memory: the ring holds
    scalePeak(m.b, 0.38);  // under the voices (0.9), and the game plays it at half volume on top
    return m.b;
}

// ---------------------------------------------------------------- voices

// Who speaks which lines, and how. Every role has a voice of its own: the tailor is flite's male "rms"
// speaker; the customers, the guest and the praise are festival's HTS voice of one woman, moved by the HTS
// engine itself (its pitch shift in half-tones and its frequency warping, which makes the voice sound younger
// above the speaker's own 0.45), so the words stay as clear as hers.
struct Voice {
    const char* role;
    enum Engine { kHts, kFlite } engine;
    const char* speaker;  // festival's voice (kHts) or flite's (kFlite)
    double pitch;         // kHts: half-tones up from the speaker's own; kFlite: the mean pitch in Hz
    double warp;          // kHts only: the frequency warping
    double pace;          // speed against the speaker's own, above 1 faster
};
constexpr const char* kSlt = "cmu_us_slt_arctic_hts";
const Voice kVoices[] = {
    {"kindB", Voice::kHts, kSlt, -3, 0.44, 1.0},     // kind B: low and calm
    {"kindG", Voice::kHts, kSlt, 7, 0.50, 1.05},     // kind G: high, young and quick
    {"guest", Voice::kHts, kSlt, 3, 0.49, 0.92},     // the customer at the dress-up: warm, unhurried
    {"praise", Voice::kHts, kSlt, 10, 0.50, 0.85},   // the praise words: bright and drawn out
    {"tailor", Voice::kFlite, "rms", 120, 0, 0.85},  // the tailor: a man, slow and clear
};

const Voice& voiceNamed(const std::string& name) {
    for (const Voice& v : kVoices)
        if (name == v.role) return v;
    throw Failure("no voice named \"" + name + "\"");
}

// The environment the tools run in: their own home, configuration, cache and temporary folders inside the
// work folder, a fixed locale, and no sound server or display, so they read no user's settings, open no
// audio device and write nothing outside the build tree.
class Sealed {
  public:
    explicit Sealed(const fs::path& work) {
        const fs::path home = work / "home";
        for (const char* d : {"", ".config", ".cache", ".local/share", ".local/state", "run", "tmp"})
            fs::create_directories(home / d);
        fs::permissions(home / "run", fs::perms::owner_all, fs::perm_options::replace);
        const char* path = std::getenv("PATH");
        vars_ = {"PATH=" + std::string(path ? path : "/usr/bin:/bin"),
                 "HOME=" + home.string(),
                 "XDG_CONFIG_HOME=" + (home / ".config").string(),
                 "XDG_CACHE_HOME=" + (home / ".cache").string(),
                 "XDG_DATA_HOME=" + (home / ".local/share").string(),
                 "XDG_STATE_HOME=" + (home / ".local/state").string(),
                 "XDG_RUNTIME_DIR=" + (home / "run").string(),
                 "TMPDIR=" + (home / "tmp").string(),
                 "LC_ALL=C",
                 "PULSE_SERVER=none",
                 "AUDIODEV=/dev/null"};
        for (std::string& v : vars_) envp_.push_back(v.data());
        envp_.push_back(nullptr);
    }
    char** envp() { return envp_.data(); }

  private:
    std::vector<std::string> vars_;
    std::vector<char*> envp_;
};

void run(const std::vector<std::string>& args, Sealed& env) {
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t io;
    posix_spawn_file_actions_init(&io);
    posix_spawn_file_actions_addopen(&io, 0, "/dev/null", O_RDONLY, 0);  // nothing to read from the build
    pid_t pid;
    int started = posix_spawnp(&pid, argv[0], &io, nullptr, argv.data(), env.envp());
    posix_spawn_file_actions_destroy(&io);
    if (started != 0) throw Failure(args[0] + " could not be started (is it installed? see deps.txt)");
    int status = 0;
    if (waitpid(pid, &status, 0) < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw Failure(args[0] + " failed");
}

std::uint32_t le32(const unsigned char* p) {
    return p[0] | p[1] << 8 | p[2] << 16 | std::uint32_t(p[3]) << 24;
}
std::uint16_t le16(const unsigned char* p) {
    return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}

// A 16-bit mono WAV as floats, with its sample rate.
Buffer readWav(const fs::path& path, int& rate) {
    std::ifstream in(path, std::ios::binary);
    std::vector<unsigned char> d((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (d.size() < 44 || std::memcmp(d.data(), "RIFF", 4) || std::memcmp(d.data() + 8, "WAVE", 4))
        throw Failure(path.string() + " is not a WAV file");
    std::size_t p = 12;
    int channels = 0, bits = 0;
    rate = 0;
    while (p + 8 <= d.size()) {
        std::uint32_t size = le32(&d[p + 4]);
        if (!std::memcmp(&d[p], "fmt ", 4) && p + 24 <= d.size()) {
            channels = le16(&d[p + 10]), rate = static_cast<int>(le32(&d[p + 12])), bits = le16(&d[p + 22]);
        } else if (!std::memcmp(&d[p], "data", 4)) {
            if (channels != 1 || bits != 16) throw Failure(path.string() + " is not 16-bit mono");
            std::size_t end =
                std::min<std::size_t>(d.size(), p + 8 + std::size_t(size));  // size may be a guess
            Buffer out;
            for (std::size_t i = p + 8; i + 1 < end; i += 2)
                out.push_back(static_cast<std::int16_t>(le16(&d[i])) / 32768.0f);
            return out;
        }
        p += 8 + size + (size & 1);
    }
    throw Failure(path.string() + " has no sound data");
}

// Brings a sound made at `rate` (at most kRate) up to kRate: windowed-sinc interpolation, 16 zero crossings
// each side, cut a little below the source's Nyquist frequency.
Buffer resample(const Buffer& in, int rate) {
    if (rate == kRate) return in;
    const double step = static_cast<double>(rate) / kRate, cut = 0.95;
    const int taps = 16;
    Buffer out(static_cast<std::size_t>(static_cast<double>(in.size()) / step));
    for (std::size_t i = 0; i < out.size(); ++i) {
        double t = static_cast<double>(i) * step, v = 0;
        long c = static_cast<long>(std::floor(t));
        for (long j = c - taps + 1; j <= c + taps; ++j) {
            if (j < 0 || j >= static_cast<long>(in.size())) continue;
            double x = t - static_cast<double>(j);
            double w = 0.5 + 0.5 * std::cos(kPi * x / taps);
            double s = std::fabs(x) < 1e-9 ? 1.0 : std::sin(kPi * cut * x) / (kPi * cut * x);
            v += in[static_cast<std::size_t>(j)] * cut * s * w;
        }
        out[i] = static_cast<float>(v);
    }
    return out;
}

// The words as a Scheme string for festival.
std::string schemeString(const std::string& s) {
    std::string q = "\"";
    for (char c : s) {
        if (c == '"' || c == '\\') q += '\\';
        q += c;
    }
    return q + "\"";
}

// Speaks the words into a WAV file with the voice's engine.
void synthesise(const Voice& v, const std::string& text, const fs::path& wav, Sealed& env) {
    auto number = [](double x) {
        char b[32];
        std::snprintf(b, sizeof b, "%.3f", x);
        return std::string(b);
    };
    if (v.engine == Voice::kFlite) {
        run({"flite", "-voice", v.speaker, "--setf", "int_f0_target_mean=" + number(v.pitch), "--setf",
             "duration_stretch=" + number(1 / v.pace), "-t", text, "-o", wav.string()},
            env);
        return;
    }
    // festival reads the words and writes the full-context labels (one a line) and where its voice file
    // is; the HTS engine then speaks them with the role's pitch shift, warping and pace. (festival's own
    // built-in engine honours only the pace.)
    const fs::path script = wav.string() + ".scm", labels = wav.string() + ".lab",
                   model = wav.string() + ".model";
    {
        std::ofstream s(script);
        s << "(voice_" << v.speaker << ")\n"
          << "(set! utt (Utterance Text " << schemeString(text) << "))\n"
          << "(utt.synth utt)\n"
          << "(set! fd (fopen " << schemeString(labels.string()) << " \"w\"))\n"
          << "(mapcar (lambda (l) (format fd \"%s\" l)) (hts_dump_feats_string_list utt hts_feats_list))\n"
          << "(fclose fd)\n"
          << "(set! fd (fopen " << schemeString(model.string()) << " \"w\"))\n"
          << "(format fd \"%s\" (cadr (assoc \"-m\" " << v.speaker << "::hts_engine_params)))\n"
          << "(fclose fd)\n";
        if (!s) throw Failure("cannot write " + script.string());
    }
    run({"festival", "--batch", script.string()}, env);
    std::string voiceFile;
    std::getline(std::ifstream(model), voiceFile);
    if (voiceFile.empty())
        throw Failure("festival did not say where the voice " + std::string(v.speaker) + " is");
    run({"hts_engine", "-m", voiceFile, "-fm", number(v.pitch), "-a", number(v.warp), "-r", number(v.pace),
         "-ow", wav.string(), labels.string()},
        env);
    for (const fs::path& f : {script, labels, model}) fs::remove(f);
}

Buffer speak(const Entry& e, const fs::path& work, Sealed& env) {
    if (e.text.empty()) throw Failure(e.file + ": a voice needs the words to speak");
    const Voice& v = voiceNamed(e.arg);
    fs::path wav = work / (e.file + ".speech.wav");
    fs::remove(wav);
    synthesise(v, e.text, wav, env);
    int rate = 0;
    Buffer b = readWav(wav, rate);
    fs::remove(wav);
    if (rate <= 0 || rate > kRate)
        throw Failure(e.file + ": the voice spoke at " + std::to_string(rate) + " Hz");
    b = resample(b, rate);
    // trim the silence round the words, keeping a breath
    float peak = 0;
    for (float s : b) peak = std::max(peak, std::fabs(s));
    if (peak <= 0) throw Failure(e.file + ": the voice gave silence");
    std::size_t first = 0, last = b.size();
    while (first < b.size() && std::fabs(b[first]) < 0.02f * peak) ++first;
    while (last > first && std::fabs(b[last - 1]) < 0.02f * peak) --last;
    first = first > 441 ? first - 441 : 0;
    Buffer words(b.begin() + static_cast<long>(first), b.begin() + static_cast<long>(last));
    words.resize(words.size() + static_cast<std::size_t>(samples(0.12)), 0.0f);
    scalePeak(words, 0.9);
    fadeEnds(words, 0.005, 0.03);
    return words;
}

Buffer cheer(const Entry& e, const fs::path& work, Rng& rng, Sealed& env) {
    Buffer words = speak(e, work, env);
    // The words come first and clear; the sparkle follows them: kind B's rising arpeggio or kind G's falling
    // shower of bells, with glints over its end.
    const double len = static_cast<double>(words.size()) / kRate, tail = 1.0;
    Mix m(len + tail, false);
    m.add(0.0, words, 1.0);
    std::vector<int> notes =
        e.arg == "kindB" ? std::vector<int>{84, 88, 91, 96} : std::vector<int>{100, 96, 91, 88, 84};
    const double from = len - 0.1, step = 0.3 / static_cast<double>(notes.size() - 1);
    for (std::size_t i = 0; i < notes.size(); ++i)
        m.add(from + step * static_cast<double>(i), bell(midiHz(notes[i]), 0.8), 0.3);
    glints(m, rng, from + 0.2, 0.4, 8, 0.15);
    scalePeak(m.b, 0.9);
    fadeEnds(m.b, 0.003, 0.15);
    return m.b;
}

// ---------------------------------------------------------------- output

void writeWav(const fs::path& path, const Buffer& b) {
    std::ofstream out(path, std::ios::binary);
    auto u32 = [&](std::uint32_t v) {
        for (int i = 0; i < 4; ++i) out.put(static_cast<char>(v >> (8 * i)));
    };
    auto u16 = [&](std::uint16_t v) { out.put(static_cast<char>(v)), out.put(static_cast<char>(v >> 8)); };
    std::uint32_t bytes = static_cast<std::uint32_t>(b.size() * 2);
    out.write("RIFF", 4), u32(36 + bytes), out.write("WAVEfmt ", 8), u32(16), u16(1), u16(1), u32(kRate);
    u32(kRate * 2), u16(2), u16(16), out.write("data", 4), u32(bytes);
    for (float v : b)
        u16(static_cast<std::uint16_t>(
            static_cast<std::int16_t>(std::lround(std::clamp(v, -1.0f, 1.0f) * 32767))));
    if (!out) throw Failure("cannot write " + path.string());
}

std::string cacheKey(const Entry& e) {
    std::ifstream self("/proc/self/exe", std::ios::binary);
    std::uint64_t h = 1469598103934665603ull;
    auto mixIn = [&](char c) { h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ull; };
    for (char c : e.line) mixIn(c);
    char buf[65536];
    while (self.read(buf, sizeof buf) || self.gcount() > 0)
        for (std::streamsize i = 0; i < self.gcount(); ++i) mixIn(buf[i]);
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(h));
    return hex;
}

Buffer render(const Entry& e, const fs::path& work, Sealed& env) {
    Rng rng(e.file);
    auto number = [&] {
        try {
            return std::stoi(e.arg);
        } catch (...) {
            throw Failure(e.file + ": \"" + e.arg + "\" is not a number");
        }
    };
    if (e.recipe == "tap") return tap(number(), rng);
    if (e.recipe == "sparkle") return sparkle(number(), rng);
    if (e.recipe == "measure") return measure(number(), rng);
    if (e.recipe == "loop" || e.recipe == "music") {
        Buffer b = e.recipe == "loop" ? loop(e.arg, rng) : tune(rng);
        checkSeam(b, e.file);
        return b;
    }
    if (e.recipe == "voice") return speak(e, work, env);
    if (e.recipe == "cheer") return cheer(e, work, rng, env);
    throw Failure(e.file + ": no recipe named \"" + e.recipe + "\"");
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 5) {
        std::cerr << "usage: sl_soundgen <catalogue> <file name> <output.mp3> <work folder>\n";
        return 2;
    }
    const std::string catalogue = argv[1], file = argv[2];
    const fs::path out = argv[3], work = argv[4], tmp = out.string() + ".tmp";
    try {
        Entry e = findEntry(catalogue, file);
        fs::create_directories(work);
        fs::create_directories(out.parent_path());
        const fs::path keyFile = work / (file + ".key");
        const std::string key = cacheKey(e);
        std::string oldKey;
        if (std::ifstream k(keyFile); k) std::getline(k, oldKey);
        if (oldKey == key && fs::is_regular_file(out)) {
            fs::last_write_time(out, fs::file_time_type::clock::now());  // up to date: newer than its sources
            return 0;
        }
        Sealed env(work);
        Buffer b = render(e, work, env);
        const fs::path wav = work / (file + ".wav");
        writeWav(wav, b);
        run({"lame", "--quiet", "--noreplaygain", "-m", "m", "-b", e.recipe == "music" ? "112" : "96", "-q",
             "2", wav.string(), tmp.string()},
            env);
        fs::rename(tmp, out);
        fs::remove(wav);
        std::ofstream(keyFile) << key << "\n";
    } catch (const std::exception& ex) {
        std::error_code ec;
        fs::remove(tmp, ec);
        std::cerr << "sound " << file << ": " << ex.what() << "\n";
        return 1;
    }
    return 0;
}
