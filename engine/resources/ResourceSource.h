// Files that are not on disk: a folder on the search path whose files are read from somewhere else (the
// resource archive read in place when it could not be unpacked). Resources::mount puts one in the place of a
// folder; the engine asks it for names relative to that folder ("STKR_1_2.png", "sub/a.png").
#pragma once
#include <string>

namespace engine {

class ResourceSource {
  public:
    virtual ~ResourceSource() = default;
    // Whether the source holds a file of that name.
    virtual bool has(const std::string& name) const = 0;
    // The whole file; false with `error` saying why (missing, damaged). May be called from several threads
    // at once (pictures are decoded on worker threads).
    virtual bool read(const std::string& name, std::string& out, std::string& error) const = 0;
};

}  // namespace engine
