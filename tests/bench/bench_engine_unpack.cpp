// What a start costs that finds the resource archive unpacked already: reading the archive's central
// directory and checking the unpacked files against it (sizes, and checksums within the budget), against
// the same with sizes only. Runs on the unpacking thread, off the first frame. And what reading the archive in
// place costs where it cannot be unpacked: opening it (its entries checked, one read to try the password),
// and reading every picture out of it, as drawing them all once does.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "game/bridge/AppSettings.h"
#include "host/desktop/ArchiveSource.h"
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

void BM_ArchiveReadInPlace_Open(benchmark::State& state) {
    static Unpacked u;
    for (auto _ : state) {
        std::string error;
        if (!host::ArchiveSource::open(u.archive, u.password, error)) state.SkipWithError(error.c_str());
    }
}
BENCHMARK(BM_ArchiveReadInPlace_Open)->Unit(benchmark::kMicrosecond);

void BM_ArchiveReadInPlace_EveryPicture(benchmark::State& state) {
    static Unpacked u;
    std::string error;
    const auto source = host::ArchiveSource::open(u.archive, u.password, error);
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(u.dir + "Archive"))
        if (e.path().extension() == ".png") names.push_back(e.path().filename().string());
    std::uint64_t bytes = 0;
    for (auto _ : state) {
        for (const std::string& name : names) {
            std::string out;
            if (!source->read(name, out, error)) state.SkipWithError(error.c_str());
            bytes += out.size();
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
    state.counters["pictures"] = static_cast<double>(names.size());
}
BENCHMARK(BM_ArchiveReadInPlace_EveryPicture)->Unit(benchmark::kMicrosecond);

}  // namespace
