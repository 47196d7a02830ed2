// stitchloft for the web: the game in a page's canvas, no threads. The browser calls the frames
// (emscripten_set_main_loop): each is one pass of the desktop platform's loop, paced by the browser. The
// writable folder /data/ lives in the browser's IndexedDB (pre.js reads it back before main(), and every save
// of the store writes it back); the resources are at /res/ and the archive's files, unpacked, at /archive/:
// what the splash, the title and the arrival need in the site's preloaded data, the pictures of the later
// scenes fetched once the first frame is shown (pre.js), and a later scene whose files are not in yet waits
// for them behind the loading screen (MoreFiles). The page learns what is shown through Module: scene,
// sceneSince and gameTime (game seconds), firstFrameMs, and frameMs (the mean time of a frame's work over the
// last second); Module.sceneShown(name) hears of each new scene. The page tells the game when it is hidden and
// shown again (stitchloft_background), as a desktop window's minimising does; a failure to start goes to
// Module.startFailed(kind, reason).
#include <emscripten.h>

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <memory>
#include <set>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/resources/Resources.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "game/app/AppDelegate.h"
#include "game/app/GameState.h"
#include "game/bridge/PhotoStore.h"
#include "game/kit/SceneFactory.h"
#include "host/web/WebHost.h"
#include "host/web/WebPhotos.h"
#include "platform/desktop/DesktopPlatform.h"
#include "programs/web/WebStore.h"

using programs::WebStore;

namespace {

constexpr const char* kDataDir = "/data/";
constexpr const char* kResourceDir = "/res/";
constexpr const char* kArchiveDir = "/archive/";

// The scenes whose files come with the program's data (tools/web/pack.py puts them there): the splash, the
// title and what opens from it, the arrival; every other scene waits for the rest, which the page fetches
// once the first frame is shown.
const std::set<std::string> kFirstScenes = {"Spash_Screen", "HelloWorld", "Album", "Parent_Corner", "Char_Come"};

// Holds a scene whose files are not in yet behind the loading screen, and brings it once they are.
class MoreFiles : public game::SceneGate {
  public:
    bool ready(const std::string& sceneClass, std::function<void()> then) override {
        if (kFirstScenes.count(sceneClass) || here()) return true;
        waiting_ = std::move(then);
        EM_ASM({
            Module.loadMore();
            Module.waitForMore();
        });
        return false;
    }
    // Each frame: once the files are in, they are found and the scene waited for comes.
    void frame() {
        if (found_ || !here()) return;
        found_ = true;
        engine::Resources::instance().clearCache();  // pictures asked for before are looked up again
        EM_ASM({
            if (Module.moreShown() && typeof StitchLoading === "object") StitchLoading.hide();
        });
        if (auto then = std::move(waiting_)) then();
    }

  private:
    static bool here() { return EM_ASM_INT({ return Module.moreReady ? 1 : 0; }) != 0; }
    std::function<void()> waiting_;
    bool found_ = false;
};

struct WebProgram {
    explicit WebProgram(platform::DesktopPlatform::Config c) : platform(c) {}
    platform::DesktopPlatform platform;
    game::AppDelegate app;
    std::unique_ptr<WebStore> store;
    MoreFiles more;
    std::unique_ptr<host::WebPhotos> photos;  // the child's photos, in /data/ beside the store
    std::string shownScene;
    bool firstShown = false;
    double statStart = 0, statWork = 0;
    int statFrames = 0;
};

WebProgram* program = nullptr;

// Tells the page which scene shows since when, and how long frames take.
void report(WebProgram& p, double workMs) {
    auto& d = engine::Director::instance();
    engine::Scene* s = d.getRunningScene();
    const std::string cls = s ? s->sceneClass() : "";
    if (cls != p.shownScene) {
        p.shownScene = cls;
        EM_ASM(
            {
                Module.scene = UTF8ToString($0);
                Module.sceneSince = $1;
                if (Module.sceneShown) Module.sceneShown(Module.scene);
            },
            cls.c_str(), d.time());
    }
    EM_ASM({ Module.gameTime = $0; }, d.time());
    p.statWork += workMs;
    ++p.statFrames;
    const double now = emscripten_get_now();
    if (now - p.statStart >= 1000) {
        EM_ASM({ Module.frameMs = $0; }, p.statWork / p.statFrames);
        p.statStart = now;
        p.statWork = 0;
        p.statFrames = 0;
    }
}

// Between the frames of a fade's first half, the incoming scene's small pictures are made ready one a task:
// a page counts each long task against its responsiveness, and the frame that first shows the scene would
// otherwise decode them all at once.
bool warming = false;

void warmNext(void*) {
    warming = program->platform.warmOne();
    if (warming) emscripten_async_call(warmNext, nullptr, 0);
}

void frame() {
    WebProgram& p = *program;
    const double start = emscripten_get_now();
    p.platform.loopOnce(false);
    const double work = emscripten_get_now() - start;
    if (!p.firstShown) {
        p.firstShown = true;
        EM_ASM({
            Module.firstFrameMs = performance.now();
            if (Module.firstFrame) Module.firstFrame();
            Module.loadMore();
        });
    }
    p.more.frame();
    if (!warming && engine::Director::instance().isTransitioning()) {
        warming = true;
        emscripten_async_call(warmNext, nullptr, 0);
    }
    report(p, work);
}

// Why the game could not start: "graphics" (no window or drawing context) or "game".
int fail(const char* kind, const std::string& why) {
    std::cerr << "stitchloft: " << why << "\n";
    EM_ASM(
        {
            if (Module.startFailed) Module.startFailed(UTF8ToString($0), UTF8ToString($1));
        },
        kind, why.c_str());
    return 1;
}

// "--seed N" (the page passes "?seed=N" on): the same game as the desktop program's with that seed.
bool seedFrom(int argc, char** argv, std::uint64_t& seed) {
    for (int i = 1; i + 1 < argc; ++i)
        if (std::string(argv[i]) == "--seed") {
            char* end = nullptr;
            seed = std::strtoull(argv[i + 1], &end, 10);
            return end && *end == 0;
        }
    return false;
}

}  // namespace

// The page was hidden (1) or shown again (0): the game goes to the background or comes back, as a desktop
// window that is minimised and restored. Before the game shows its first frame there is nothing to tell.
extern "C" EMSCRIPTEN_KEEPALIVE void stitchloft_background(int hidden) {
    if (!program || !program->firstShown) return;
    if (hidden)
        program->platform.enterBackground();
    else
        program->platform.enterForeground();
}

int main(int argc, char** argv) {
    platform::DesktopPlatform::Config c;
    c.title = "Stitch Loft";
    c.decodeThreads = false;      // a page has none without cross-origin isolation headers
    // pre.js made the canvas's context; where its drawing buffer keeps its pixels, only changes are drawn
    c.windowKeepsPixels = EM_ASM_INT({
        var gl = Module.preinitializedWebGLContext;
        return gl && gl.getContextAttributes().preserveDrawingBuffer ? 1 : 0;
    });
    c.windowLifecycle = false;    // the page says when it is hidden: its frames stop before SDL would know
    c.audioAtFirstInput = true;   // the page's sound waits for the child's first gesture in any case
    program = new WebProgram(c);  // lives as long as the page
    WebProgram& p = *program;
    std::string error;
    if (!p.platform.open(error)) return fail("graphics", error);
    auto& d = engine::Director::instance();
    d.reset();
    std::uint64_t seed = 0;
    engine::random().seed_(seedFrom(argc, argv, seed) ? seed : engine::RandomSource::osSeed());
    game::resetGameState();
    p.platform.provideServices();
    d.setAudio(&p.platform.audio());
    p.store = std::make_unique<WebStore>(std::string(kDataDir) + "store.txt");
    d.setStore(p.store.get());
    auto& res = engine::Resources::instance();
    res.setSearchPaths({kResourceDir});
    res.setWritablePath(kDataDir);
    host::installWebHost();
    p.photos = std::make_unique<host::WebPhotos>(kDataDir);
    game::setPhotoStore(p.photos.get());
    game::setSceneGate(&p.more);
    if (!p.app.applicationDidFinishLaunching()) return fail("game", "the game did not start");
    res.addSearchPath(kArchiveDir);
    // WebGL has no program binaries to keep: the cache file stays in memory, out of IndexedDB.
    if (!p.platform.show(p.app, *p.store, "/tmp/gl-program.bin", error)) return fail("graphics", error);
    emscripten_set_main_loop(frame, 0, false);
    return 0;
}
