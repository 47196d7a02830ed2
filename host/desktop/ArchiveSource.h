// The resource archive read in place, for when it cannot be unpacked (no folder for it, a read-only or full
// one, an Archive/ folder there that is not the game's): the engine looks its files up and reads them from
// the zip itself. Its entries are checked as unpacking checks them, and it opens only with the right
// password. Each encrypted entry costs a key derivation to open (about 1.4 ms here, the game's 93 pictures
// 128 ms), so an archive of at most kHeldBytes unpacked is read whole when it is opened (on the unpacking
// thread) and kept in memory; a larger one is read entry by entry at each look.
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "engine/resources/ResourceSource.h"
#include "host/desktop/Unpack.h"

namespace host {

class ArchiveSource final : public engine::ResourceSource {
  public:
    // The archive ready to be read, or null with `error` saying why not (the archive's path in it, never the
    // password).
    static constexpr std::uint64_t kHeldBytes = 64ull << 20;
    static std::shared_ptr<ArchiveSource> open(const std::string& archivePath, const std::string& password,
                                               std::string& error, const UnpackLimits& limits = {});
    ~ArchiveSource() override;
    ArchiveSource(const ArchiveSource&) = delete;
    ArchiveSource& operator=(const ArchiveSource&) = delete;

    bool has(const std::string& name) const override;
    bool read(const std::string& name, std::string& out, std::string& error) const override;
    std::size_t files() const { return files_.size(); }

  private:
    ArchiveSource() = default;
    bool readItem(const ArchiveItem& item, std::string& out, std::string& error) const;
    mutable std::mutex mutex_;  // libzip's archive is used by one thread at a time
    zip* za_ = nullptr;
    std::string archivePath_;
    std::map<std::string, ArchiveItem> files_;  // by clean name
    std::map<std::string, std::string> held_;   // every file's bytes, when the archive is small enough
};

}  // namespace host
