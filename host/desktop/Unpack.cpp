#include "host/desktop/Unpack.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <vector>

#include "engine/core/Fnv1a.h"

namespace host {

namespace fs = std::filesystem;

namespace {

constexpr const char* kStampName = ".stitchloft-archive";

struct ZipCloser {
    void operator()(zip_t* a) const { zip_discard(a); }
};
struct FileCloser {
    void operator()(zip_file_t* f) const { zip_fclose(f); }
};

UnpackResult fail(UnpackStatus s, const std::string& archive, const std::string& what) {
    UnpackResult r;
    r.status = s;
    r.message = "resource archive " + archive + ": " + what;
    return r;
}

// Identifies the archive by its entries (names, checksums, sizes) and its file size.
std::string fingerprint(zip_t* za, std::uint64_t fileSize) {
    engine::Fnv1a print;
    auto mix = [&print](const void* p, std::size_t n) { print.mix(p, n); };
    mix(&fileSize, sizeof fileSize);
    zip_int64_t n = zip_get_num_entries(za, 0);
    for (zip_int64_t i = 0; i < n; ++i) {
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(za, static_cast<zip_uint64_t>(i), 0, &st) != 0) continue;
        if (st.name) mix(st.name, std::char_traits<char>::length(st.name) + 1);
        mix(&st.crc, sizeof st.crc);
        mix(&st.size, sizeof st.size);
        mix(&st.comp_size, sizeof st.comp_size);
    }
    return print.hex();
}

// The same from the archive's own bytes, without opening it as a zip: its file size and its central
// directory (every entry's name, checksum and sizes), found through the end-of-directory record. "" when
// that record is not there or points outside the file (or the archive is a large-format one): then the
// archive is opened and printed from its entries.
std::string centralDirectoryFingerprint(const std::string& path, std::uint64_t fileSize) {
    constexpr std::uint64_t kEndRecord = 22, kMaxComment = 65535;
    if (fileSize < kEndRecord) return "";
    std::ifstream in(path, std::ios::binary);
    std::uint64_t tailSize = std::min(fileSize, kEndRecord + kMaxComment);
    std::string tail(tailSize, '\0');
    in.seekg(static_cast<std::streamoff>(fileSize - tailSize));
    if (!in.read(tail.data(), static_cast<std::streamsize>(tailSize))) return "";
    auto u32 = [](const std::string& b, std::size_t at) {
        return static_cast<std::uint32_t>(static_cast<unsigned char>(b[at])) |
               static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 1])) << 8 |
               static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 2])) << 16 |
               static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 3])) << 24;
    };
    for (std::size_t at = tailSize - kEndRecord + 1; at-- > 0;) {
        if (u32(tail, at) != 0x06054b50u) continue;
        std::uint64_t size = u32(tail, at + 12), offset = u32(tail, at + 16);
        if (size == 0xffffffffu || offset == 0xffffffffu || offset + size > fileSize) return "";
        std::string dir(size, '\0');
        in.clear();
        in.seekg(static_cast<std::streamoff>(offset));
        if (size > 0 && !in.read(dir.data(), static_cast<std::streamsize>(size))) return "";
        return engine::Fnv1a().mix(&fileSize, sizeof fileSize).mix(dir).hex("cd-");
    }
    return "";
}

std::string readSmallFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

bool writeAll(int fd, const char* data, std::size_t n) {
    while (n > 0) {
        ssize_t w = ::write(fd, data, n);
        if (w < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += w;
        n -= static_cast<std::size_t>(w);
    }
    return true;
}

}  // namespace

const char* unpackStatusName(UnpackStatus s) {
    switch (s) {
        case UnpackStatus::Unpacked:
            return "unpacked";
        case UnpackStatus::AlreadyUnpacked:
            return "already unpacked";
        case UnpackStatus::Missing:
            return "missing";
        case UnpackStatus::Broken:
            return "broken";
        case UnpackStatus::WrongPassword:
            return "wrong password";
        case UnpackStatus::Refused:
            return "refused";
        case UnpackStatus::TooLarge:
            return "too large";
        case UnpackStatus::WriteFailed:
            return "write failed";
        case UnpackStatus::Cancelled:
            return "cancelled";
    }
    return "?";
}

bool safeEntryPath(const std::string& name, std::string& clean) {
    clean.clear();
    if (name.empty() || name[0] == '/' || name.find('\\') != std::string::npos) return false;
    std::size_t pos = 0;
    bool first = true;
    while (pos <= name.size()) {
        std::size_t end = name.find('/', pos);
        if (end == std::string::npos) end = name.size();
        std::string part = name.substr(pos, end - pos);
        pos = end + 1;
        if (part.empty() || part == ".") continue;
        if (part == "..") return false;
        if (first && part.size() >= 2 && part[1] == ':') return false;  // a drive letter
        for (unsigned char c : part)
            if (c < 0x20) return false;
        if (!clean.empty()) clean += '/';
        clean += part;
        first = false;
    }
    return true;
}

UnpackResult unpackArchive(const std::string& archivePath, const std::string& password,
                           const std::string& destDir, const UnpackLimits& limits,
                           const std::atomic<bool>* cancel) {
    std::error_code ec;
    const std::uint64_t fileSize = fs::file_size(archivePath, ec);
    if (ec) return fail(UnpackStatus::Missing, archivePath, "cannot be read (" + ec.message() + ")");
    const fs::path dest = fs::path(destDir);
    const fs::path target = dest / "Archive";
    // Most starts find the archive unpacked already: that is known from its central directory, without
    // opening it as a zip.
    std::string print = centralDirectoryFingerprint(archivePath, fileSize);
    if (!print.empty() && readSmallFile(target / kStampName) == print) {
        UnpackResult r;
        r.status = UnpackStatus::AlreadyUnpacked;
        r.message = "resource archive " + archivePath + ": already unpacked";
        return r;
    }
    std::string why;
    int zerr = 0;
    std::unique_ptr<zip_t, ZipCloser> za(zip_open(archivePath.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &zerr),
                                         ZipCloser{});
    if (!za) {
        zip_error_t e;
        zip_error_init_with_code(&e, zerr);
        why = zip_error_strerror(&e);
        zip_error_fini(&e);
        return fail(UnpackStatus::Broken, archivePath, "not a readable zip archive (" + why + ")");
    }
    if (!password.empty()) zip_set_default_password(za.get(), password.c_str());

    const zip_int64_t count = zip_get_num_entries(za.get(), 0);
    if (count < 0) return fail(UnpackStatus::Broken, archivePath, "cannot list its entries");
    if (static_cast<std::uint64_t>(count) > limits.maxEntries)
        return fail(UnpackStatus::TooLarge, archivePath,
                    std::to_string(count) + " entries is more than allowed");

    if (print.empty()) print = fingerprint(za.get(), fileSize);
    if (readSmallFile(target / kStampName) == print) {
        UnpackResult r;
        r.status = UnpackStatus::AlreadyUnpacked;
        r.message = "resource archive " + archivePath + ": already unpacked";
        return r;
    }

    // Check every entry before writing anything.
    struct Item {
        zip_uint64_t index;
        std::string path;
        bool dir;
        std::uint64_t size;
    };
    std::vector<Item> items;
    std::uint64_t total = 0;
    for (zip_int64_t i = 0; i < count; ++i) {
        const auto idx = static_cast<zip_uint64_t>(i);
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(za.get(), idx, 0, &st) != 0 || !(st.valid & ZIP_STAT_NAME))
            return fail(UnpackStatus::Broken, archivePath, "entry " + std::to_string(i) + " cannot be read");
        const std::string name = st.name;
        std::string clean;
        if (!safeEntryPath(name, clean))
            return fail(UnpackStatus::Refused, archivePath,
                        "entry '" + name + "' would land outside Archive/");
        zip_uint8_t opsys = 0;
        zip_uint32_t attr = 0;
        if (zip_file_get_external_attributes(za.get(), idx, 0, &opsys, &attr) == 0 &&
            opsys == ZIP_OPSYS_UNIX) {
            const unsigned type = (attr >> 16) & S_IFMT;
            if (type != 0 && type != S_IFREG && type != S_IFDIR)
                return fail(UnpackStatus::Refused, archivePath,
                            "entry '" + name + "' is a link or special file");
        }
        const bool dir = !name.empty() && name.back() == '/';
        if (clean.empty()) continue;
        const std::uint64_t size = (st.valid & ZIP_STAT_SIZE) ? st.size : 0;
        if (size > limits.maxFileBytes)
            return fail(UnpackStatus::TooLarge, archivePath, "entry '" + name + "' is too large unpacked");
        total += size;
        if (total > limits.maxTotalBytes)
            return fail(UnpackStatus::TooLarge, archivePath, "unpacked contents would be too large");
        items.push_back({idx, clean, dir, size});
    }

    fs::create_directories(dest, ec);
    std::string tmpl = (dest / ".Archive.unpack-XXXXXX").string();
    if (!::mkdtemp(tmpl.data()))
        return fail(UnpackStatus::WriteFailed, archivePath,
                    "cannot make a temporary folder in " + dest.string());
    const fs::path tmp = tmpl;
    struct TmpGuard {
        fs::path p;
        bool keep = false;
        ~TmpGuard() {
            std::error_code e;
            if (!keep) fs::remove_all(p, e);
        }
    } guard{tmp};

    UnpackResult result;
    std::vector<char> buf(1 << 16);
    for (const Item& it : items) {
        if (cancel && cancel->load())
            return fail(UnpackStatus::Cancelled, archivePath, "unpacking was interrupted");
        const fs::path out = tmp / it.path;
        if (it.dir) {
            fs::create_directories(out, ec);
            if (ec) return fail(UnpackStatus::WriteFailed, archivePath, "cannot make " + out.string());
            continue;
        }
        fs::create_directories(out.parent_path(), ec);
        if (ec)
            return fail(UnpackStatus::WriteFailed, archivePath, "cannot make " + out.parent_path().string());
        std::unique_ptr<zip_file_t, FileCloser> zf(zip_fopen_index(za.get(), it.index, 0), FileCloser{});
        if (!zf) {
            const int code = zip_error_code_zip(zip_get_error(za.get()));
            if (code == ZIP_ER_WRONGPASSWD || code == ZIP_ER_NOPASSWD)
                return fail(UnpackStatus::WrongPassword, archivePath, "wrong password");
            return fail(UnpackStatus::Broken, archivePath,
                        "entry '" + it.path + "' cannot be opened (" + zip_strerror(za.get()) + ")");
        }
        const int fd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (fd < 0)
            return fail(UnpackStatus::Broken, archivePath,
                        "entry '" + it.path + "' cannot be written (appears twice or clashes with a folder)");
        std::uint64_t got = 0;
        bool writeOk = true;
        for (;;) {
            if (cancel && cancel->load()) break;
            const zip_int64_t n = zip_fread(zf.get(), buf.data(), buf.size());
            if (n < 0) {
                ::close(fd);
                const int code = zip_error_code_zip(zip_file_get_error(zf.get()));
                if (code == ZIP_ER_WRONGPASSWD)
                    return fail(UnpackStatus::WrongPassword, archivePath, "wrong password");
                return fail(UnpackStatus::Broken, archivePath,
                            "entry '" + it.path + "' is damaged (" + zip_file_strerror(zf.get()) + ")");
            }
            if (n == 0) break;
            got += static_cast<std::uint64_t>(n);
            if (got > it.size || got > limits.maxFileBytes) {
                ::close(fd);
                return fail(UnpackStatus::TooLarge, archivePath,
                            "entry '" + it.path + "' is larger than it claims");
            }
            if (!writeAll(fd, buf.data(), static_cast<std::size_t>(n))) {
                writeOk = false;
                break;
            }
        }
        if (::close(fd) != 0) writeOk = false;
        if (cancel && cancel->load())
            return fail(UnpackStatus::Cancelled, archivePath, "unpacking was interrupted");
        if (!writeOk) return fail(UnpackStatus::WriteFailed, archivePath, "cannot write " + out.string());
        if (got != it.size)
            return fail(UnpackStatus::Broken, archivePath,
                        "entry '" + it.path + "' is shorter than it claims");
        ++result.files;
        result.bytes += got;
    }

    {
        std::ofstream stamp(tmp / kStampName, std::ios::binary | std::ios::trunc);
        stamp << print;
        if (!stamp) return fail(UnpackStatus::WriteFailed, archivePath, "cannot write the unpack stamp");
    }

    // Move the complete folder into place. Where the file system can, the two folders swap in one step, so
    // there is no moment without a whole Archive/ folder; the earlier files end in the temporary folder and
    // go with it. Elsewhere the earlier folder is put aside first and removed after.
    result.status = UnpackStatus::Unpacked;
    result.message =
        "resource archive " + archivePath + ": unpacked " + std::to_string(result.files) + " files";
    const bool hadTarget = fs::exists(fs::symlink_status(target, ec));
    if (hadTarget && ::renameat2(AT_FDCWD, tmp.c_str(), AT_FDCWD, target.c_str(), RENAME_EXCHANGE) == 0)
        return result;  // the guard removes the earlier files, now in `tmp`
    fs::path old;
    if (hadTarget) {
        std::string oldTmpl = (dest / ".Archive.old-XXXXXX").string();
        if (!::mkdtemp(oldTmpl.data()))
            return fail(UnpackStatus::WriteFailed, archivePath, "cannot put the earlier files aside");
        old = fs::path(oldTmpl) / "Archive";
        fs::rename(target, old, ec);
        if (ec) {
            fs::remove_all(oldTmpl, ec);
            return fail(UnpackStatus::WriteFailed, archivePath, "cannot put the earlier files aside");
        }
    }
    fs::rename(tmp, target, ec);
    if (ec) {
        if (!old.empty()) {
            fs::rename(old, target, ec);
            fs::remove(old.parent_path(), ec);
        }
        return fail(UnpackStatus::WriteFailed, archivePath,
                    "cannot move the unpacked files into " + target.string());
    }
    guard.keep = true;
    if (!old.empty()) fs::remove_all(old.parent_path(), ec);
    return result;
}

}  // namespace host
