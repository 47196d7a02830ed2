// The photos and the album with the desktop renderer (offscreen): the time from a press of the dress-up's
// camera to the photo's file written (drawn off screen and read back, then made a PNG and written whole),
// and the album's frame with 500 photos (thumbnails made once, kept in the cache folder): opening it, a
// frame while it scrolls, a still frame. Run offscreen (SDL_VIDEODRIVER=offscreen) with Mesa's software
// rasteriser on two threads (LP_NUM_THREADS=2), as the bench target does.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <memory>

#include "engine/core/Log.h"
#include "engine/core/Ref.h"
#include "engine/resources/Resources.h"
#include "engine/scene/Director.h"
#include "engine/scene/ScrollView.h"
#include "game/app/GameState.h"
#include "game/bridge/PhotoStore.h"
#include "game/scenes/album/Album.h"
#include "game/scenes/album/PhotoCamera.h"
#include "host/common/PhotoFolder.h"
#include "platform/desktop/GlContext.h"
#include "platform/desktop/GlRenderer.h"
#include "platform/headless/HeadlessPlatform.h"

namespace fs = std::filesystem;

namespace {

constexpr float kFrame = 1.0f / 60;

// The game's pictures, a GL context and renderer of the canvas's size, and the director drawing with it.
struct Stage {
    platform::GlContext ctx;
    std::unique_ptr<platform::GlRenderer> renderer;
    std::string error;
    bool open() {
        if (!ctx.open(game::kPhotoWidth, game::kPhotoHeight, error)) return false;
        renderer = std::make_unique<platform::GlRenderer>(engine::Size(768, 1024), engine::Size(768, 1024));
        if (!renderer->init(error)) return false;
        engine::setTextMeasurer(&renderer->text());
        engine::setLogQuiet(true);
        auto& d = engine::Director::instance();
        d.reset();
        d.setRenderer(renderer.get());
        engine::Resources::instance().setSearchPaths(
            {STITCHLOFT_BINARY_DIR "/resources/", STITCHLOFT_BINARY_DIR "/archive_src/"});
        game::resetGameState();
        game::SCALE_Y = 1.0f;  // the tablet's, as launch sets it
        return true;
    }
    ~Stage() {
        auto& d = engine::Director::instance();
        d.reset();
        d.setRenderer(nullptr);
        engine::setTextMeasurer(nullptr);
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) engine::Director::instance().mainLoop(kFrame);
    }
    void tap(engine::Vec2 p) {
        engine::Touch t;
        t.id = 1;
        t.location = t.start = t.previous = p;
        engine::Director::instance().queueTouch(0, t);
        engine::Director::instance().queueTouch(2, t);
        frames(1);
    }
};

// The dress-up in its backdrop step; what the camera leaves out of a photo.
std::vector<engine::Node*> backdropStep(Stage& s) {
    engine::Scene* scene = engine::SceneRegistry::instance().create("DressUp");
    engine::Director::instance().runWithScene(scene);
    s.frames(30);
    s.tap({708, 864});
    s.frames(70);
    std::vector<engine::Node*> hidden;
    const auto kids = scene->getChildren();
    for (std::size_t i = 2; i < kids.size(); ++i) hidden.push_back(kids[i]);
    return hidden;
}

void BM_PhotoPressToFileWritten(benchmark::State& state) {
    Stage s;
    if (!s.open()) {
        state.SkipWithError(s.error.c_str());
        return;
    }
    const std::vector<engine::Node*> hidden = backdropStep(s);
    engine::Scene* scene = engine::Director::instance().getRunningScene();
    const std::string dir = platform::makeTempDir("stitchloft-bench-photo-");
    host::PhotoFolder folder(dir + "photos", dir + "thumbs", game::kPhotoWidth, game::kPhotoHeight);
    double drawn = 0, written = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        engine::PixelImage photo;
        std::string err;
        if (!game::photographScene(*scene, hidden, photo, err)) {
            state.SkipWithError(err.c_str());
            break;
        }
        const auto t1 = std::chrono::steady_clock::now();
        if (std::string why = folder.keep(photo, {game::STORE_WEAR}, nullptr); !why.empty()) {
            state.SkipWithError(why.c_str());
            break;
        }
        const auto t2 = std::chrono::steady_clock::now();
        drawn += std::chrono::duration<double, std::milli>(t1 - t0).count();
        written += std::chrono::duration<double, std::milli>(t2 - t1).count();
        state.PauseTiming();
        for (const game::Photo& p : folder.list()) folder.remove(p);
        state.ResumeTiming();
    }
    state.counters["drawn_ms"] = drawn / static_cast<double>(state.iterations());
    state.counters["png_written_ms"] = written / static_cast<double>(state.iterations());
    fs::remove_all(dir);
}
BENCHMARK(BM_PhotoPressToFileWritten)->Unit(benchmark::kMillisecond)->UseRealTime();

// A folder of 500 photos of the dress-up (one photo's file copied under 500 names, and its thumbnail).
struct FiveHundred {
    std::string dir;
    std::unique_ptr<host::PhotoFolder> folder;
    explicit FiveHundred(Stage& s) {
        dir = platform::makeTempDir("stitchloft-bench-album-");
        folder = std::make_unique<host::PhotoFolder>(dir + "photos", dir + "thumbs", game::kPhotoWidth,
                                                     game::kPhotoHeight);
        const std::vector<engine::Node*> hidden = backdropStep(s);
        engine::PixelImage photo;
        std::string err;
        game::photographScene(*engine::Director::instance().getRunningScene(), hidden, photo, err);
        game::Photo first;
        folder->keep(photo, {1}, &first);
        for (int i = 1; i < game::kMostPhotos; ++i) {
            const std::string name = "Stitch Loft 2026-01-01 00-00-" + std::to_string(1000 + i) + ".png";
            fs::copy_file(first.file, dir + "photos/" + name);
            fs::copy_file(first.thumbnail, dir + "thumbs/" + name);
        }
        game::setPhotoStore(folder.get());
    }
    ~FiveHundred() {
        game::setPhotoStore(nullptr);
        fs::remove_all(dir);
    }
};

void BM_AlbumOpensWith500Photos(benchmark::State& state) {
    Stage s;
    if (!s.open()) {
        state.SkipWithError(s.error.c_str());
        return;
    }
    FiveHundred photos(s);
    for (auto _ : state) {
        engine::Director::instance().replaceScene(game::Album::scene());
        s.frames(1);
        s.renderer->finish();
    }
}
BENCHMARK(BM_AlbumOpensWith500Photos)->Unit(benchmark::kMillisecond)->UseRealTime();

void AlbumFrames(benchmark::State& state, float scrollPerFrame) {
    Stage s;
    if (!s.open()) {
        state.SkipWithError(s.error.c_str());
        return;
    }
    FiveHundred photos(s);
    engine::Director::instance().replaceScene(game::Album::scene());
    s.frames(2);
    auto* album = static_cast<game::Album*>(engine::Director::instance().getRunningScene()->getChildren()[0]);
    engine::Node* inner = album->wall()->getInnerContainer();
    const float top = inner->getPositionY(), bottom = 0;
    float y = top;
    for (auto _ : state) {
        if (scrollPerFrame > 0) {
            y += scrollPerFrame;
            if (y > bottom) y = top;
            inner->setPositionY(y);
        }
        s.frames(1);
        s.renderer->finish();
    }
    state.counters["rows_made"] = static_cast<double>(album->rowsMade());
    state.counters["texture_MB"] = static_cast<double>(s.renderer->stats().textureBytes) / (1024.0 * 1024.0);
}
// A swipe's pace: 20 canvas units a frame, a row every 17 frames.
void BM_AlbumFrameScrolling500(benchmark::State& state) { AlbumFrames(state, 20); }
void BM_AlbumFrameStill500(benchmark::State& state) { AlbumFrames(state, 0); }
BENCHMARK(BM_AlbumFrameScrolling500)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_AlbumFrameStill500)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace
