// One line a frame for measuring (--frame-log FILE): the frame's number, its scene, the CPU time of the
// whole process over the frame (the GL driver's own threads included: the frame is waited for), its wall
// time, and the screens it drew again and filled; with --frame-hash also a hash of the frame's pixels, so
// two runs can be compared frame by frame.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>

namespace platform {

class GlRenderer;

class FrameLog {
  public:
    // false when the file cannot be written
    bool open(const std::string& path, bool withHash);
    ~FrameLog();
    void frameStarts();
    void frameEnds(GlRenderer& renderer, const std::string& scene);

  private:
    std::FILE* file_ = nullptr;
    bool hash_ = false;
    std::uint64_t frame_ = 0;
    double cpu0_ = 0, wall0_ = 0;
};

}  // namespace platform
