// The desktop renderer and program: draw calls and CPU time of a frame of 300 sprites from 3 pictures in
// mixed z, and the time from start to the first frame presented against a bare SDL2 GL window.
// Run offscreen: SDL_VIDEODRIVER=offscreen (the bench target sets it).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Ref.h"
#include "engine/resources/Resources.h"
#include "engine/scene/Sprite.h"
#include "platform/desktop/GlContext.h"
#include "platform/desktop/GlRenderer.h"
#include "platform/desktop/Png.h"
#include "platform/headless/HeadlessPlatform.h"

namespace {

void writeSolid(const std::string& path, int w, int h, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    std::vector<std::uint8_t> px(static_cast<std::size_t>(w) * h * 4);
    for (std::size_t i = 0; i < px.size(); i += 4) px[i] = r, px[i + 1] = g, px[i + 2] = b, px[i + 3] = 200;
    platform::writePng(path, w, h, px);
}

void SpritesThreePicturesMixedZ(benchmark::State& state, bool waitForGpu) {
    platform::GlContext ctx;
    std::string err;
    if (!ctx.open(768, 1024, err)) {
        state.SkipWithError(err.c_str());
        return;
    }
    // made once: pictures are known by name for the whole process
    static const std::string dir = [] {
        std::string d = platform::makeTempDir("stitchloft-bench-");
        writeSolid(d + "a.png", 64, 64, 255, 0, 0);
        writeSolid(d + "b.png", 48, 80, 0, 255, 0);
        writeSolid(d + "c.png", 96, 40, 0, 0, 255);
        return d;
    }();
    engine::Resources::instance().setSearchPaths({dir});
    {
        platform::GlRenderer r({768, 1024}, {768, 1024});
        if (!r.init(err)) {
            state.SkipWithError(err.c_str());
            return;
        }
        engine::Node* root = engine::Node::create();
        root->retain();
        const char* names[] = {"a.png", "b.png", "c.png"};
        for (int i = 0; i < 300; ++i) {
            engine::Sprite* s = engine::Sprite::create(names[i % 3]);
            s->setPosition(static_cast<float>((i * 37) % 768), static_cast<float>((i * 91) % 1024));
            s->setRotation(static_cast<float>(i * 7 % 360));
            root->addChild(s, (i * 5) % 11 - 5);
        }
        engine::AutoreleasePool::instance().drain();
        for (auto _ : state) {
            r.beginFrame();
            root->visit(r, engine::Affine::identity(), true);
            r.endFrame();
            if (waitForGpu) r.finish();
        }
        state.counters["draw_calls"] = r.stats().drawCalls;
        state.counters["texture_MB"] = static_cast<double>(r.stats().textureBytes) / (1024.0 * 1024.0);
        r.finish();
        root->release();
    }
}

// CPU time of building and submitting the frame (the GPU draws on in parallel).
void BM_Sprites300Of3PicturesCpu(benchmark::State& state) {
    SpritesThreePicturesMixedZ(state, false);
}
// The same frame until the GPU (Mesa's software rasteriser here) has drawn it.
void BM_Sprites300Of3PicturesDrawn(benchmark::State& state) {
    SpritesThreePicturesMixedZ(state, true);
}
BENCHMARK(BM_Sprites300Of3PicturesCpu)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Sprites300Of3PicturesDrawn)->Unit(benchmark::kMicrosecond);

// Seconds from starting the program to it writing a line containing `marker` on standard error; then it is
// asked to close (SIGTERM, which SDL turns into a quit). -1 when it never says so.
double secondsUntil(const std::string& cmd, const std::string& marker) {
    int fds[2];
    if (pipe(fds) != 0) return -1;
    auto t0 = std::chrono::steady_clock::now();
    pid_t pid = fork();
    if (pid == 0) {
        dup2(fds[1], 2);
        close(fds[0]);
        int devnull = open("/dev/null", O_WRONLY);
        dup2(devnull, 1);
        execl("/bin/sh", "sh", "-c", ("exec " + cmd).c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    close(fds[1]);
    std::string seen;
    char buf[512];
    double t = -1;
    ssize_t n;
    while ((n = read(fds[0], buf, sizeof buf)) > 0) {
        seen.append(buf, static_cast<std::size_t>(n));
        if (seen.find(marker) != std::string::npos) {
            t = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
            break;
        }
    }
    kill(pid, SIGTERM);
    while (read(fds[0], buf, sizeof buf) > 0) {
    }
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    return t;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    std::size_t n = v.size();
    return n == 0 ? 0 : n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Start to the first frame presented, the game (its own window loop, the real host) against a bare SDL2
// program that opens a GL window and presents one cleared frame, started in turns; the figure is the ratio
// of the medians, as the machine's load makes single runs noisy. The first start of the game unpacks the
// resource archive into the fresh data directory, which is done once; it is run before the timed starts
// (and reported as first_start_ms).
void BM_StartToFirstFrameRatio(benchmark::State& state) {
    std::string dir = platform::makeTempDir("stitchloft-bench-start-");
    std::string game =
        std::string(STITCHLOFT_BINARY_DIR) + "/stitchloft --stats --seed 1 --data " + dir + "data";
    std::string bare = BENCH_BARE_WINDOW;
    double first = secondsUntil(game, "first frame presented");
    std::vector<double> games, bares;
    for (auto _ : state) {
        double b = secondsUntil(bare, "presented"), g = secondsUntil(game, "first frame presented");
        if (first < 0 || b < 0 || g < 0) {
            state.SkipWithError("a program did not present its first frame");
            break;
        }
        bares.push_back(b);
        games.push_back(g);
        state.SetIterationTime(g);
    }
    if (!games.empty()) {
        double g = median(games), b = median(bares);
        state.counters["game_ms"] = 1000 * g;
        state.counters["bare_ms"] = 1000 * b;
        state.counters["ratio"] = g / b;
        state.counters["first_start_ms"] = 1000 * first;
    }
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}
BENCHMARK(BM_StartToFirstFrameRatio)->UseManualTime()->Iterations(21)->Unit(benchmark::kMillisecond);

}  // namespace
