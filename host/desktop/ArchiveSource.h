// The resource archive read in place, for when it cannot be unpacked (no folder for it, a read-only or full
// one, an Archive/ folder there that is not the game's): the engine looks its files up and reads them from
// the zip itself, entry by entry, when a picture is first drawn. Its entries are checked as unpacking checks
// them, and it opens only with the right password.
#pragma once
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
};

}  // namespace host
