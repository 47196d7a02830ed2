// FileStore: the key-value store kept in a file in the writable directory. Loaded when made; flush() writes a
// temporary file of its own next to it (a fresh name each time), syncs it to disk and renames it over the old
// one, so a crash or a failed write never leaves a half-written store. Saves hold a lock ("<file>.lock",
// flock) from the temporary file's making to its rename: two copies of the game on one folder never fail
// each other's save, and the file is always one whole save, the last one made. Temporary files a killed save
// left are removed when the store is next loaded, if no save is under way. A corrupt, unreadable or
// oversized file, or a folder in its place, reads as empty, is kept aside as "<file>.corrupt" (never
// overwritten by a later save) and is reported once. A save that fails is reported, the same failure again
// only after a save has worked. A store whose folder cannot be written is made with Saving::Off: it reads
// the file and writes nothing.
#pragma once
#include <map>
#include <string>

#include "engine/store/Store.h"

namespace engine {

class FileStore : public MemoryStore {
  public:
    enum class Saving { On, Off };
    // The largest file read as a store. A save of the game's few dozen entries is well under 4 KB; a file
    // larger than this is refused unread (and kept aside like any damaged one).
    static constexpr long long kMaxFileBytes = 1 << 20;
    // `path`: the full file path (e.g. the data folder + "store.txt").
    explicit FileStore(std::string path, Saving saving = Saving::On);
    bool flush() override;
    const std::string& path() const { return path_; }
    // True when the file existed but could not be read as a store (it was moved aside).
    bool wasCorrupt() const { return corrupt_; }

    // The file's text form; parse() is false (with a reason) for anything that is not exactly that form.
    static std::string serialize(const std::map<std::string, int>& ints,
                                 const std::map<std::string, bool>& bools);
    static bool parse(const std::string& text, std::map<std::string, int>& ints,
                      std::map<std::string, bool>& bools, std::string& error);

  private:
    void load();
    void removeLeftovers();
    std::string path_;
    Saving saving_;
    bool corrupt_ = false;
    std::string lastFailure_;  // what the last failed save reported; "" after one that worked
};

}  // namespace engine
