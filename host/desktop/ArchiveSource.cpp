/*
 * Serves files by name straight out of a zip archive, without unpacking it to disk. Opening checks
 * the entry list, indexes the files by cleaned path and reads either all of them or just one;
 * later reads come from the bytes held in memory or else from the zip handle under the mutex. Both
 * maps are filled only while opening, before the source is handed out, so name lookups take no
 * lock.
 */
#include "host/desktop/ArchiveSource.h"

#include <zip.h>

namespace host {

std::shared_ptr<ArchiveSource> ArchiveSource::open(const std::string& archivePath,
                                                   const std::string& password, std::string& error,
                                                   const UnpackLimits& limits) {
    int zerr = 0;
    zip_t* za = zip_open(archivePath.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &zerr);
    if (!za) {
        zip_error_t e;
        zip_error_init_with_code(&e, zerr);
        error = "resource archive " + archivePath + ": not a readable zip archive (" +
                zip_error_strerror(&e) + ")";
        zip_error_fini(&e);
        return nullptr;
    }
    // Once the source holds the handle, each early return below discards the archive through the
    // destructor.
    std::shared_ptr<ArchiveSource> source(new ArchiveSource);
    source->za_ = za;
    source->archivePath_ = archivePath;
    if (!password.empty()) zip_set_default_password(za, password.c_str());
    std::vector<ArchiveItem> items;
    if (UnpackResult refused; !checkArchiveEntries(za, archivePath, limits, items, refused)) {
        error = refused.message;
        return nullptr;
    }
    const ArchiveItem* smallest = nullptr;
    std::uint64_t total = 0;
    for (const ArchiveItem& item : items) {
        if (item.dir) continue;
        // Different stored names can clean to the same path: a/b.png and a//b.png both become
        // a/b.png. The second is refused, as one name cannot stand for two entries.
        if (!source->files_.emplace(item.path, item).second) {
            error = "resource archive " + archivePath + ": entry " + shownName(item.path) + " appears twice";
            return nullptr;
        }
        if (!smallest || item.size < smallest->size) smallest = &item;
        total += item.size;
    }
    // Small enough to hold: every entry read now, which also tells a wrong password or a damaged entry
    // now rather than at a picture. Else one entry read whole tells the password.
    for (const auto& [name, item] : source->files_) {
        // The index holds copies of the items, so the smallest file is looked up by path and
        // compared by address. With no files the loop does not run, so a null smallest is not
        // dereferenced.
        if (total > kHeldBytes && &item != &source->files_.at(smallest->path)) continue;
        std::string bytes;
        if (!source->readItem(item, bytes, error)) {
            error = "resource archive " + archivePath + ": " + error;
            return nullptr;
        }
        if (total <= kHeldBytes) source->held_.emplace(name, std::move(bytes));
    }
    return source;
}

ArchiveSource::~ArchiveSource() {
    if (za_) zip_discard(za_);
}

bool ArchiveSource::has(const std::string& name) const {
    return files_.count(name) > 0;
}

bool ArchiveSource::read(const std::string& name, std::string& out, std::string& error) const {
    const auto found = files_.find(name);
    if (found == files_.end()) {
        error = shownName(name) + " is not in " + archivePath_;
        return false;
    }
    if (const auto held = held_.find(name); held != held_.end()) {
        out = held->second;
        return true;
    }
    return readItem(found->second, out, error);
}

bool ArchiveSource::readItem(const ArchiveItem& item, std::string& out, std::string& error) const {
    // The lock also covers the error lookups, because the last error is kept in the shared handle.
    std::lock_guard<std::mutex> lock(mutex_);
    out.clear();
    zip_file_t* f = zip_fopen_index(za_, item.index, 0);
    if (!f) {
        const int code = zip_error_code_zip(zip_get_error(za_));
        error = code == ZIP_ER_WRONGPASSWD || code == ZIP_ER_NOPASSWD
                    ? std::string("wrong password")
                    : "entry " + shownName(item.path) + " cannot be opened (" + zip_strerror(za_) + ")";
        zip_error_clear(za_);
        return false;
    }
    // The declared size bounds what is read (checked against the limits when the archive was opened).
    out.resize(item.size + 1);
    std::uint64_t got = 0;
    bool ok = true;
    while (ok) {
        // The buffer has one spare byte. For a declared size of 10 it holds 11: an honest entry
        // gives 10 bytes and then 0, while a longer one reaches 11 and is rejected.
        const zip_int64_t n = zip_fread(f, out.data() + got, out.size() - got);
        if (n < 0) {
            const int code = zip_error_code_zip(zip_file_get_error(f));
            error = code == ZIP_ER_WRONGPASSWD
                        ? std::string("wrong password")
                        : "entry " + shownName(item.path) + " is damaged (" + zip_file_strerror(f) + ")";
            ok = false;
        } else if (n == 0) {
            break;
        } else if ((got += static_cast<std::uint64_t>(n)) > item.size) {
            error = "entry " + shownName(item.path) + " is larger than it claims";
            ok = false;
        }
    }
    zip_fclose(f);
    if (ok && got != item.size) {
        error = "entry " + shownName(item.path) + " is shorter than it claims";
        ok = false;
    }
    // Drops the spare byte on success; after a failure the caller gets an empty string, not part
    // of a file.
    out.resize(ok ? got : 0);
    return ok;
}

}  // namespace host
