// What a start costs that finds the resource archive unpacked already: reading the archive's central
// directory and checking the unpacked files against it (sizes, and checksums within the budget), against
// the same with sizes only. Runs on the unpacking thread, off the first frame.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "game/bridge/AppSettings.h"
#include "host/desktop/Unpack.h"
#include "platform/headless/HeadlessPlatform.h"

namespace {

namespace fs = std::filesystem;

// The game's own archive, unpacked once into a fresh folder.
struct Unpacked {
    std::string archive = std::string(STITCHLOFT_RESOURCE_DIR) + "/Archive.zip", password, dir;
    Unpacked() {
        std::ifstream in(std::string(STITCHLOFT_RESOURCE_DIR) + "/settings.ini");
        std::ostringstream text;
        text << in.rdbuf();
        password = game::parseSettings(text.str())["archive_password"];
        dir = platform::makeTempDir("bench-unpack-");
        host::unpackArchive(archive, password, dir);
    }
    ~Unpacked() {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
};

void checkUnpacked(benchmark::State& state, std::uint64_t checkedBytes) {
    static Unpacked u;
    host::UnpackLimits limits;
    limits.maxCheckedBytes = checkedBytes;
    for (auto _ : state) {
        host::UnpackResult r = host::unpackArchive(u.archive, u.password, u.dir, limits);
        if (r.status != host::UnpackStatus::AlreadyUnpacked) state.SkipWithError(r.message.c_str());
    }
}

void BM_StartFindsArchiveUnpacked_SizesAndChecksums(benchmark::State& state) {
    checkUnpacked(state, host::UnpackLimits{}.maxCheckedBytes);
}
BENCHMARK(BM_StartFindsArchiveUnpacked_SizesAndChecksums)->Unit(benchmark::kMicrosecond);

void BM_StartFindsArchiveUnpacked_SizesOnly(benchmark::State& state) {
    checkUnpacked(state, 0);
}
BENCHMARK(BM_StartFindsArchiveUnpacked_SizesOnly)->Unit(benchmark::kMicrosecond);

}  // namespace
