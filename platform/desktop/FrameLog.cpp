/*
 * Writes one text line per frame from clock readings taken in frameStarts() and frameEnds(), which
 * are therefore called as a pair around the drawing. open() comes first: without an open file
 * frameEnds() writes nothing. The fill figure is the one the renderer computes when it ends a
 * frame, so frameEnds() belongs after that.
 */
#include "platform/desktop/FrameLog.h"

#include <time.h>

#include <vector>

#include "engine/scene/Director.h"
#include "platform/desktop/GlRenderer.h"

namespace platform {

namespace {
double seconds(clockid_t clock) {
    timespec t{};
    clock_gettime(clock, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}
}  // namespace

bool FrameLog::open(const std::string& path, bool withHash) {
    file_ = std::fopen(path.c_str(), "w");
    hash_ = withHash;
    if (file_)
        std::fprintf(file_, "# frame scene cpu_ms wall_ms damaged_screens filled_screens%s\n",
                     hash_ ? " pixels" : "");
    return file_ != nullptr;
}

FrameLog::~FrameLog() {
    if (file_) std::fclose(file_);
}

void FrameLog::frameStarts() {
    cpu0_ = seconds(CLOCK_PROCESS_CPUTIME_ID);
    wall0_ = seconds(CLOCK_MONOTONIC);
}

void FrameLog::frameEnds(GlRenderer& renderer, const std::string& scene) {
    if (!file_) return;
    // The wait comes before the clocks are read, so drawing still queued counts towards this
    // frame.
    renderer.finish();
    double cpu = seconds(CLOCK_PROCESS_CPUTIME_ID) - cpu0_, wall = seconds(CLOCK_MONOTONIC) - wall0_;
    const engine::FrameMeasure& m = engine::Director::instance().lastFrame();
    std::fprintf(file_, "%llu %s %.3f %.3f %.4f %.4f", static_cast<unsigned long long>(++frame_),
                 scene.empty() ? "-" : scene.c_str(), cpu * 1000, wall * 1000, m.damagedScreens(),
                 renderer.lastFill());
    if (hash_) {
        std::vector<std::uint8_t> px;
        // The start value is written unchanged when the pixels cannot be read, so each line keeps
        // its number of columns.
        std::uint64_t h = 1469598103934665603ULL;
        if (renderer.readPixels(px))
            for (std::uint8_t b : px) h = (h ^ b) * 1099511628211ULL;
        std::fprintf(file_, " %016llx", static_cast<unsigned long long>(h));
    }
    std::fputc('\n', file_);
}

}  // namespace platform
