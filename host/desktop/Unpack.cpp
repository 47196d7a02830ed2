#include "host/desktop/Unpack.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>
#include <zlib.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <thread>
#include <vector>

#include "engine/core/Fnv1a.h"

namespace host {

namespace fs = std::filesystem;

namespace {

constexpr const char* kStampName = ".stitchloft-archive";
// What the stamp says in the unpacker's own temporary folders: one being filled, and one the earlier files
// are put aside in. A finished Archive/ folder's stamp holds the archive's fingerprint.
constexpr const char* kBusyStamp = "unpacking";
constexpr const char* kAsideStamp = "put aside";

// Whether a stamp's text is one the unpacker writes: a fingerprint ("cd-" and 16 hex digits, or the digits
// alone) or the word of a temporary folder.
bool isStampText(const std::string& text) {
    if (text == kBusyStamp || text == kAsideStamp) return true;
    const std::string digits = text.rfind("cd-", 0) == 0 ? text.substr(3) : text;
    return digits.size() == 16 && digits.find_first_not_of("0123456789abcdef") == std::string::npos;
}

// What the stamp in `folder` says; "" when the folder is not one the unpacker made: it must be a folder
// (not a link to one) holding the stamp as a regular file (never followed), of a text the unpacker writes.
std::string stampOf(const fs::path& folder) {
    struct stat st;
    if (::lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return "";
    const int fd = ::open((folder / kStampName).c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return "";
    char text[64];
    ssize_t n = -1;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size < static_cast<off_t>(sizeof text)) {
        do n = ::read(fd, text, sizeof text);
        while (n < 0 && errno == EINTR);
    }
    ::close(fd);
    if (n < 0) return "";
    const std::string said(text, static_cast<std::size_t>(n));
    return isStampText(said) ? said : "";
}

// Writes the stamp into a folder the unpacker made; false when it cannot.
bool writeStamp(const fs::path& folder, const std::string& text) {
    const int fd =
        ::open((folder / kStampName).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    const bool ok = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    return ::close(fd) == 0 && ok;
}

// Whether `p` is a folder (not a link) with nothing in it.
bool isEmptyFolder(const fs::path& p) {
    struct stat st;
    std::error_code ec;
    return ::lstat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && fs::is_empty(p, ec) && !ec;
}

struct ZipCloser {
    // The archive is only read, so it is discarded rather than closed with zip_close, which is the
    // call that writes changes back.
    void operator()(zip_t* a) const { zip_discard(a); }
};
struct FileCloser {
    void operator()(zip_file_t* f) const { zip_fclose(f); }
};

// Identifies the archive by its entries (names, checksums, sizes) and its file size.
std::string fingerprint(zip_t* za, std::uint64_t fileSize) {
    engine::Fnv1a print;
    auto mix = [&print](const void* p, std::size_t n) { print.mix(p, n); };
    mix(&fileSize, sizeof fileSize);
    zip_int64_t n = zip_get_num_entries(za, 0);
    for (zip_int64_t i = 0; i < n; ++i) {
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(za, static_cast<zip_uint64_t>(i), ZIP_FL_ENC_RAW, &st) != 0) continue;
        if (st.name) mix(st.name, std::char_traits<char>::length(st.name) + 1);
        mix(&st.crc, sizeof st.crc);
        mix(&st.size, sizeof st.size);
        mix(&st.comp_size, sizeof st.comp_size);
    }
    return print.hex();
}

// One file or folder of the archive as its central directory lists it.
struct ListedEntry {
    std::string name;  // as stored
    std::uint64_t size = 0;
    std::uint32_t crc = 0;
};

// What the archive's own bytes say without opening it as a zip: its fingerprint (the file size and the
// central directory: every entry's name, checksum and sizes) and its entries, found through the
// end-of-directory record. False when that record is not there, the directory does not parse or points
// outside the file, or the archive is a large-format one: then the archive is opened and read by libzip.
bool readCentralDirectory(const std::string& path, std::uint64_t fileSize, std::string& print,
                          std::vector<ListedEntry>& entries) {
    constexpr std::uint64_t kEndRecord = 22, kMaxComment = 65535, kEntryHeader = 46;
    if (fileSize < kEndRecord) return false;
    std::ifstream in(path, std::ios::binary);
    // The end record is 22 bytes plus a comment of up to 65535, so it must start within the last
    // 65557 bytes; a smaller file is read whole.
    std::uint64_t tailSize = std::min(fileSize, kEndRecord + kMaxComment);
    std::string tail(tailSize, '\0');
    in.seekg(static_cast<std::streamoff>(fileSize - tailSize));
    if (!in.read(tail.data(), static_cast<std::streamsize>(tailSize))) return false;
    auto u16 = [](const std::string& b, std::size_t at) {
        return static_cast<std::uint32_t>(static_cast<unsigned char>(b[at])) |
               static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 1])) << 8;
    };
    auto u32 = [&u16](const std::string& b, std::size_t at) { return u16(b, at) | u16(b, at + 2) << 16; };
    // Searches backwards from the last place a whole record fits. The decrement happens in the
    // test, so the body first sees tailSize - 22: for a file of just 22 bytes `at` starts at 1 and
    // the body runs once, with 0.
    for (std::size_t at = tailSize - kEndRecord + 1; at-- > 0;) {
        if (u32(tail, at) != 0x06054b50u) continue;
        const std::uint32_t count = u16(tail, at + 10);
        std::uint64_t size = u32(tail, at + 12), offset = u32(tail, at + 16);
        // All-ones values are the zip format's sign that the real number is in the large-format
        // (ZIP64) records. The sum is made in 64 bits, so two 32-bit values cannot wrap past the
        // file size check.
        if (count == 0xffffu || size == 0xffffffffu || offset == 0xffffffffu || offset + size > fileSize)
            return false;
        std::string dir(size, '\0');
        in.clear();
        in.seekg(static_cast<std::streamoff>(offset));
        if (size > 0 && !in.read(dir.data(), static_cast<std::streamsize>(size))) return false;
        entries.clear();
        for (std::size_t pos = 0; pos < dir.size();) {
            // The whole fixed header must lie inside the directory before its fields are read,
            // since u16 and u32 do no bounds check of their own.
            if (pos + kEntryHeader > dir.size() || u32(dir, pos) != 0x02014b50u) return false;
            const std::size_t nameLen = u16(dir, pos + 28);
            // Name, extra field and comment follow the 46 fixed bytes. An entry with a 5-byte name
            // and neither of the others ends 51 bytes on. The step is at least 46, so the loop
            // always moves forward.
            const std::size_t next = pos + kEntryHeader + nameLen + u16(dir, pos + 30) + u16(dir, pos + 32);
            if (next > dir.size()) return false;
            ListedEntry e;
            e.crc = u32(dir, pos + 16);
            e.size = u32(dir, pos + 24);
            // The real size would be in the extra field, which is not read here, so the job is
            // left to libzip.
            if (e.size == 0xffffffffu) return false;
            e.name = dir.substr(pos + kEntryHeader, nameLen);
            entries.push_back(std::move(e));
            pos = next;
        }
        if (entries.size() != count) return false;
        // Set only on success: unpackArchive takes an empty print as the sign that this route did
        // not work. The whole directory is mixed, so an archive packed again with other file times
        // counts as a different one even if its contents are the same.
        print = engine::Fnv1a().mix(&fileSize, sizeof fileSize).mix(dir).hex("cd-");
        return true;
    }
    return false;
}

// The CRC-32 of a file's bytes, as zip archives hold it; false when it cannot be read.
bool fileCrc(const fs::path& p, std::uint32_t& crc, std::vector<char>& buf) {
    const int fd = ::open(p.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return false;
    // With a null buffer zlib returns the starting value for a running checksum.
    uLong c = ::crc32(0L, Z_NULL, 0);
    bool ok = true;
    for (;;) {
        const ssize_t n = ::read(fd, buf.data(), buf.size());
        // A read broken off by a signal is tried again; otherwise a healthy file would be reported
        // as unreadable and the archive unpacked again.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) ok = false;
        if (n <= 0) break;
        c = ::crc32(c, reinterpret_cast<const Bytef*>(buf.data()), static_cast<uInt>(n));
    }
    ::close(fd);
    crc = static_cast<std::uint32_t>(c);
    return ok;
}

// "" when every entry of the archive is in `target` as it was unpacked; else what is wrong with the first
// that is not. Sizes are always compared; checksums while `checkBytes` lasts (entries whose checksum the
// archive leaves out, as some encrypted ones do, by size only).
std::string firstDamaged(const fs::path& target, const std::vector<ListedEntry>& entries,
                         std::uint64_t checkBytes) {
    // One buffer serves every checksum, so it is not allocated anew for each file.
    std::vector<char> buf(1 << 16);
    for (const ListedEntry& e : entries) {
        std::string clean;
        if (!safeEntryPath(e.name, clean)) return "entry " + shownName(e.name) + " is not a plain name";
        // An entry such as "./" names the folder itself and has nothing of its own to compare.
        if (clean.empty()) continue;
        const fs::path p = target / clean;
        const std::string shown = shownName(clean);
        // lstat does not follow links, so a link standing where a file was unpacked is reported as
        // "not a file", even if it points to a matching one.
        struct stat st;
        if (::lstat(p.c_str(), &st) != 0) return shown + " is missing";
        // The stored name is used because the clean one has lost its trailing slash. back() is
        // valid here: safeEntryPath has already refused an empty name.
        if (e.name.back() == '/') {
            if (!S_ISDIR(st.st_mode)) return shown + " is not a folder";
            continue;
        }
        if (!S_ISREG(st.st_mode)) return shown + " is not a file";
        if (static_cast<std::uint64_t>(st.st_size) != e.size)
            return shown + " has " + std::to_string(st.st_size) + " bytes, not " + std::to_string(e.size);
        // An entry too big for what is left of the budget is passed over, but a later, smaller one
        // can still be read. With 64 MiB, entries of 50, 20 and 10 MiB give: read (14 left), size
        // only, read (4 left).
        if ((e.crc == 0 && e.size > 0) || e.size > checkBytes) continue;
        checkBytes -= e.size;
        std::uint32_t crc = 0;
        if (!fileCrc(p, crc, buf)) return shown + " cannot be read";
        if (crc != e.crc) return shown + " is damaged (its checksum differs)";
    }
    return "";
}

// The lock every unpacker holds on the destination folder from its first look at Archive/ until its files
// are in place: a second copy of the game waits for the first instead of unpacking beside it, and whoever
// holds the lock knows that any temporary folder there was left by an unpack that was stopped.
class FolderLock {
  public:
    // Unavailable means the folder could not be opened or locked at all. unpackArchive then goes
    // on without the lock but leaves old temporary folders alone, while removeUnpacked does
    // nothing.
    enum class State { Held, Unavailable, Cancelled };
    FolderLock(const fs::path& dir, const std::atomic<bool>* cancel) {
        fd_ = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd_ < 0) return;
        // Polls instead of blocking in flock, so that a cancel is noticed within about one 20 ms
        // sleep. With a null `cancel` the wait lasts as long as the other holder keeps the lock.
        while (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
            if (errno == EINTR) continue;
            if (errno != EWOULDBLOCK || (cancel && cancel->load())) {
                // errno is read before close(), which may change it.
                state_ = errno == EWOULDBLOCK ? State::Cancelled : State::Unavailable;
                ::close(fd_);
                fd_ = -1;
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        state_ = State::Held;
    }
    ~FolderLock() {
        if (fd_ >= 0) ::close(fd_);  // closing lets go of the lock
    }
    // A copy would hold the same descriptor, and the first of the two to be destroyed would let go
    // of the lock for both.
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;
    State state() const { return state_; }

  private:
    int fd_ = -1;
    State state_ = State::Unavailable;
};

// Both kinds of folder are made inside the destination itself, so moving them to and from Archive/
// is a rename within one folder. removeLeftovers finds them by these prefixes, so a changed prefix
// would leave older folders unrecognised.
constexpr const char* kUnpackPrefix = ".Archive.unpack-";
constexpr const char* kOldPrefix = ".Archive.old-";

// Removes what unpacks that were stopped (killed, power lost) left in `dest`; only call with the lock held.
// Such a folder has one of the unpacker's names and either its stamp or nothing in it (stopped before the
// stamp was written); anything else of that name is someone else's and stays.
int removeLeftovers(const fs::path& dest) {
    int removed = 0;
    std::error_code ec;
    for (fs::directory_iterator it(dest, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.rfind(kUnpackPrefix, 0) != 0 && name.rfind(kOldPrefix, 0) != 0) continue;
        if (isEmptyFolder(it->path())) {
            if (::rmdir(it->path().c_str()) == 0) ++removed;
            continue;
        }
        if (stampOf(it->path()).empty()) continue;
        std::error_code rec;
        if (fs::remove_all(it->path(), rec) != static_cast<std::uintmax_t>(-1) && !rec) ++removed;
    }
    return removed;
}

// write() may take fewer bytes than it is given, so this goes on from where it stopped. On false,
// errno is still that of the failed write, and unpackArchive reads it straight after.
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
        case UnpackStatus::InTheWay:
            return "in the way";
    }
    return "?";
}

// Rebuilds the name part by part, dropping empty and "." parts: "a//./b/" becomes "a/b". True with
// an empty `clean` means the name stands for the folder itself, as "./" does, and callers must
// handle that. After false, `clean` may hold the parts accepted so far.
bool safeEntryPath(const std::string& name, std::string& clean) {
    clean.clear();
    if (name.empty() || name[0] == '/' || name.find('\\') != std::string::npos) return false;
    std::size_t pos = 0;
    bool first = true;
    // `pos` may equal the size after a trailing slash; that gives one last empty part, which is
    // skipped.
    while (pos <= name.size()) {
        std::size_t end = name.find('/', pos);
        if (end == std::string::npos) end = name.size();
        std::string part = name.substr(pos, end - pos);
        pos = end + 1;
        if (part.empty() || part == ".") continue;
        // Refused wherever it stands, even in "a/../b", which would stay inside: no part is ever
        // resolved against another.
        if (part == "..") return false;
        if (first && part.size() >= 2 && part[1] == ':') return false;  // a drive letter
        // The bytes are taken as unsigned so that UTF-8 bytes from 0x80 up pass; as signed chars
        // they would be negative and count as control characters.
        for (unsigned char c : part)
            if (c < 0x20) return false;
        if (!clean.empty()) clean += '/';
        clean += part;
        first = false;
    }
    return true;
}

int removeUnpacked(const std::string& dir) {
    const fs::path folder(dir);
    std::error_code ec;
    FolderLock lock(folder, nullptr);
    if (lock.state() != FolderLock::State::Held) return 0;
    int removed = removeLeftovers(folder);
    if (!stampOf(folder / "Archive").empty() && fs::remove_all(folder / "Archive", ec) > 0 && !ec) ++removed;
    return removed;
}

std::string shownName(const std::string& name) {
    constexpr std::size_t kHead = 48, kTail = 16;
    // The name in pieces that are each one character as it is shown: a printable UTF-8 character as it is,
    // anything else (control characters, C1 controls, bytes that are not UTF-8) as \xNN, byte by byte.
    struct Piece {
        std::size_t from, to;  // in `name`
    };
    std::vector<Piece> pieces;
    auto wholeCharacterAt = [&name](std::size_t at) -> std::size_t {
        const auto byte = [&name](std::size_t i) { return static_cast<unsigned char>(name[i]); };
        const unsigned char c = byte(at);
        if (c >= 0x20 && c < 0x7f) return 1;
        std::size_t length = c >= 0xc2 && c <= 0xdf   ? 2
                             : c >= 0xe0 && c <= 0xef ? 3
                             : c >= 0xf0 && c <= 0xf4 ? 4
                                                      : 0;
        if (length == 0 || at + length > name.size()) return 0;
        std::uint32_t code = c & (0x7f >> length);
        for (std::size_t i = 1; i < length; ++i) {
            if ((byte(at + i) & 0xc0) != 0x80) return 0;
            code = code << 6 | (byte(at + i) & 0x3f);
        }
        const std::uint32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
        if (code < least[length] || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff) || code < 0xa0)
            return 0;  // over-long, a surrogate, beyond Unicode, or a C1 control
        return length;
    };
    for (std::size_t at = 0; at < name.size();) {
        const std::size_t length = wholeCharacterAt(at);
        pieces.push_back({at, at + std::max<std::size_t>(length, 1)});
        at += std::max<std::size_t>(length, 1);
    }
    auto shownPiece = [&name](const Piece& p, std::string& out) {
        if (p.to - p.from > 1 || (name[p.from] >= 0x20 && name[p.from] < 0x7f)) {
            out.append(name, p.from, p.to - p.from);
            return;
        }
        char hex[8];
        std::snprintf(hex, sizeof hex, "\\x%02x", static_cast<unsigned char>(name[p.from]));
        out += hex;
    };
    // Appended piece by piece: GCC 12 misreads "'" + std::string as an overlapping copy (-Wrestrict).
    std::string shown = "'";
    if (name.size() <= kHead + kTail + 8) {
        for (const Piece& p : pieces) shownPiece(p, shown);
        shown += '\'';
        return shown;
    }
    // Cut between characters, never inside one: the characters wholly within the first kHead bytes and the
    // last kTail.
    for (const Piece& p : pieces)
        if (p.to <= kHead) shownPiece(p, shown);
    shown += "...";
    for (const Piece& p : pieces)
        if (p.from >= name.size() - kTail) shownPiece(p, shown);
    shown += "' (";
    shown += std::to_string(name.size());
    shown += " bytes)";
    return shown;
}

namespace {

// Used for every outcome except a fresh unpack; files and bytes stay 0 even if some entries had
// already been written to the temporary folder.
UnpackResult done(UnpackStatus s, const std::string& archive, const std::string& what) {
    UnpackResult r;
    r.status = s;
    r.message = "resource archive " + archive + ": " + what;
    return r;
}

// Why an entry's clean name cannot be a file here, or "".
std::string nameProblem(const std::string& clean, const UnpackLimits& limits) {
    std::uint64_t depth = 0;
    std::size_t longestPart = 0;
    for (std::size_t from = 0;;) {
        const std::size_t slash = clean.find('/', from);
        longestPart = std::max(longestPart, (slash == std::string::npos ? clean.size() : slash) - from);
        if (slash == std::string::npos) break;
        from = slash + 1;
        ++depth;
    }
    if (depth > limits.maxDepth)
        return "lies " + std::to_string(depth) + " folders deep (at most " + std::to_string(limits.maxDepth) +
               ")";
    if (longestPart > NAME_MAX)
        return "has a name longer than " + std::to_string(NAME_MAX) + " bytes in one part";
    if (clean.size() > limits.maxNameBytes)
        return "has too long a name (at most " + std::to_string(limits.maxNameBytes) + " bytes)";
    return "";
}

// Why an unpacked file could not be made, from the error of its open().
std::string createProblem(int error) {
    switch (error) {
        case EEXIST:
        case EISDIR:
        case ENOTDIR:
            return "appears twice or clashes with a folder";
        case ENAMETOOLONG:
            return "has too long a name for this folder";
        default:
            return std::string("cannot be written (") + std::strerror(error) + ")";
    }
}

// The entries of an open archive, each checked before anything is written; false with `failure` set when
// the archive is refused. Names are taken as the archive stores them (never converted), so the files made
// are found again by the names its central directory lists.
bool listEntries(zip_t* za, const std::string& archivePath, const UnpackLimits& limits,
                 std::vector<ArchiveItem>& items, std::vector<ListedEntry>* entries, UnpackResult& failure) {
    auto refuse = [&](UnpackStatus status, const std::string& what) {
        failure = done(status, archivePath, what);
        return false;
    };
    items.clear();
    const zip_int64_t count = zip_get_num_entries(za, 0);
    if (count < 0) return refuse(UnpackStatus::Broken, "cannot list its entries");
    if (static_cast<std::uint64_t>(count) > limits.maxEntries)
        return refuse(UnpackStatus::TooLarge, std::to_string(count) + " entries is more than allowed");
    std::uint64_t total = 0;
    for (zip_int64_t i = 0; i < count; ++i) {
        const auto idx = static_cast<zip_uint64_t>(i);
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(za, idx, ZIP_FL_ENC_RAW, &st) != 0 || !(st.valid & ZIP_STAT_NAME))
            return refuse(UnpackStatus::Broken, "entry " + std::to_string(i) + " cannot be read");
        const std::string name = st.name;
        std::string clean;
        if (!safeEntryPath(name, clean))
            return refuse(UnpackStatus::Refused, "entry " + shownName(name) + " would land outside Archive/");
        if (const std::string problem = nameProblem(clean, limits); !problem.empty())
            return refuse(UnpackStatus::Refused, "entry " + shownName(clean) + " " + problem);
        zip_uint8_t opsys = 0;
        zip_uint32_t attr = 0;
        if (zip_file_get_external_attributes(za, idx, 0, &opsys, &attr) == 0 && opsys == ZIP_OPSYS_UNIX) {
            const unsigned type = (attr >> 16) & S_IFMT;
            if (type != 0 && type != S_IFREG && type != S_IFDIR)
                return refuse(UnpackStatus::Refused,
                              "entry " + shownName(name) + " is a link or special file");
        }
        const bool dir = !name.empty() && name.back() == '/';
        const std::uint64_t size = (st.valid & ZIP_STAT_SIZE) ? st.size : 0;
        if (entries) entries->push_back({name, size, (st.valid & ZIP_STAT_CRC) ? st.crc : 0u});
        if (clean.empty()) continue;
        if (size > limits.maxFileBytes)
            return refuse(UnpackStatus::TooLarge, "entry " + shownName(name) + " is too large unpacked");
        total += size;
        if (total > limits.maxTotalBytes)
            return refuse(UnpackStatus::TooLarge, "unpacked contents would be too large");
        items.push_back({idx, clean, dir, size});
    }
    return true;
}

}  // namespace

bool checkArchiveEntries(zip_t* za, const std::string& archivePath, const UnpackLimits& limits,
                         std::vector<ArchiveItem>& items, UnpackResult& failure) {
    return listEntries(za, archivePath, limits, items, nullptr, failure);
}

UnpackResult unpackArchive(const std::string& archivePath, const std::string& password,
                           const std::string& destDir, const UnpackLimits& limits,
                           const std::atomic<bool>* cancel) {
    std::error_code ec;
    const std::uint64_t fileSize = fs::file_size(archivePath, ec);
    if (ec) return done(UnpackStatus::Missing, archivePath, "cannot be read (" + ec.message() + ")");
    const fs::path dest = fs::path(destDir);
    const fs::path target = dest / "Archive";
    fs::create_directories(dest, ec);
    FolderLock lock(dest, cancel);
    if (lock.state() == FolderLock::State::Cancelled)
        return done(UnpackStatus::Cancelled, archivePath, "unpacking was interrupted");
    const int leftovers = lock.state() == FolderLock::State::Held ? removeLeftovers(dest) : 0;
    const std::string tidied =
        leftovers > 0 ? "; removed " + std::to_string(leftovers) + " folder(s) an interrupted unpack left"
                      : "";
    // Whether Archive/ holds this archive's files, and if not, why.
    std::string damage;
    auto unpackedAlready = [&](const std::string& print, const std::vector<ListedEntry>& entries) {
        if (stampOf(target) != print) return false;
        damage = firstDamaged(target, entries, limits.maxCheckedBytes);
        return damage.empty();
    };
    auto already = [&] {
        return done(UnpackStatus::AlreadyUnpacked, archivePath, "already unpacked" + tidied);
    };

    // Most starts find the archive unpacked already: that is known from its central directory, without
    // opening it as a zip.
    std::string print;
    std::vector<ListedEntry> listed;
    if (readCentralDirectory(archivePath, fileSize, print, listed) && unpackedAlready(print, listed))
        return already();
    std::string why;

    int zerr = 0;
    std::unique_ptr<zip_t, ZipCloser> za(zip_open(archivePath.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &zerr),
                                         ZipCloser{});
    if (!za) {
        zip_error_t e;
        zip_error_init_with_code(&e, zerr);
        why = zip_error_strerror(&e);
        zip_error_fini(&e);
        return done(UnpackStatus::Broken, archivePath, "not a readable zip archive (" + why + ")");
    }
    if (!password.empty()) zip_set_default_password(za.get(), password.c_str());

    std::vector<ArchiveItem> items;
    std::vector<ListedEntry> entries;
    if (UnpackResult refused; !listEntries(za.get(), archivePath, limits, items, &entries, refused))
        return refused;

    if (print.empty()) {
        print = fingerprint(za.get(), fileSize);
        if (unpackedAlready(print, entries)) return already();
    }

    // Only what the unpacker made is replaced: an Archive/ without its stamp (or not a folder at all) is
    // someone else's and stays as it is; an empty folder loses nothing.
    struct stat targetStat;
    bool hadTarget = ::lstat(target.c_str(), &targetStat) == 0;
    const bool ours = hadTarget && !stampOf(target).empty();
    auto inTheWay = [&] {
        return done(UnpackStatus::InTheWay, archivePath,
                    target.string() + " is not the game's (it holds no stamp file the game wrote); it is left as it is");
    };
    if (hadTarget && !ours && !isEmptyFolder(target)) return inTheWay();

    std::string tmpl = (dest / (std::string(kUnpackPrefix) + "XXXXXX")).string();
    if (!::mkdtemp(tmpl.data()))
        return done(UnpackStatus::WriteFailed, archivePath,
                    "cannot make a temporary folder in " + dest.string() + " (" + std::strerror(errno) + ")");
    const fs::path tmp = tmpl;
    struct TmpGuard {
        fs::path p;
        bool keep = false;
        ~TmpGuard() {
            std::error_code e;
            if (!keep) fs::remove_all(p, e);
        }
    } guard{tmp};
    if (!writeStamp(tmp, kBusyStamp))
        return done(UnpackStatus::WriteFailed, archivePath,
                    "cannot write in " + dest.string() + " (" + std::strerror(errno) + ")");

    UnpackResult result;
    std::vector<char> buf(1 << 16);
    for (const ArchiveItem& it : items) {
        if (cancel && cancel->load())
            return done(UnpackStatus::Cancelled, archivePath, "unpacking was interrupted");
        const fs::path out = tmp / it.path;
        const std::string shown = shownName(it.path);
        if (it.dir) {
            fs::create_directories(out, ec);
            if (ec) return done(UnpackStatus::WriteFailed, archivePath, "cannot make the folder " + shown);
            continue;
        }
        fs::create_directories(out.parent_path(), ec);
        if (ec)
            return done(UnpackStatus::WriteFailed, archivePath, "cannot make the folder of entry " + shown);
        std::unique_ptr<zip_file_t, FileCloser> zf(zip_fopen_index(za.get(), it.index, 0), FileCloser{});
        if (!zf) {
            const int code = zip_error_code_zip(zip_get_error(za.get()));
            if (code == ZIP_ER_WRONGPASSWD || code == ZIP_ER_NOPASSWD)
                return done(UnpackStatus::WrongPassword, archivePath, "wrong password");
            return done(UnpackStatus::Broken, archivePath,
                        "entry " + shown + " cannot be opened (" + zip_strerror(za.get()) + ")");
        }
        const int fd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (fd < 0) {
            const int error = errno;
            return done(error == ENOSPC || error == EDQUOT ? UnpackStatus::WriteFailed : UnpackStatus::Broken,
                        archivePath, "entry " + shown + " " + createProblem(error));
        }
        std::uint64_t got = 0;
        int writeError = 0;
        for (;;) {
            if (cancel && cancel->load()) break;
            const zip_int64_t n = zip_fread(zf.get(), buf.data(), buf.size());
            if (n < 0) {
                ::close(fd);
                const int code = zip_error_code_zip(zip_file_get_error(zf.get()));
                if (code == ZIP_ER_WRONGPASSWD)
                    return done(UnpackStatus::WrongPassword, archivePath, "wrong password");
                return done(UnpackStatus::Broken, archivePath,
                            "entry " + shown + " is damaged (" + zip_file_strerror(zf.get()) + ")");
            }
            if (n == 0) break;
            got += static_cast<std::uint64_t>(n);
            if (got > it.size || got > limits.maxFileBytes) {
                ::close(fd);
                return done(UnpackStatus::TooLarge, archivePath,
                            "entry " + shown + " is larger than it claims");
            }
            if (!writeAll(fd, buf.data(), static_cast<std::size_t>(n))) {
                writeError = errno;
                break;
            }
        }
        if (::close(fd) != 0 && writeError == 0) writeError = errno;
        if (cancel && cancel->load())
            return done(UnpackStatus::Cancelled, archivePath, "unpacking was interrupted");
        if (writeError != 0)
            return done(UnpackStatus::WriteFailed, archivePath,
                        "entry " + shown + " cannot be written (" + std::strerror(writeError) + ")");
        if (got != it.size)
            return done(UnpackStatus::Broken, archivePath, "entry " + shown + " is shorter than it claims");
        ++result.files;
        result.bytes += got;
    }

    if (!writeStamp(tmp, print))
        return done(UnpackStatus::WriteFailed, archivePath, "cannot write the unpack stamp");

    // Move the complete folder into place. Where the file system can, the two folders swap in one step, so
    // there is no moment without a whole Archive/ folder; the earlier files end in the temporary folder and
    // go with it. Elsewhere the earlier folder is put aside first and removed after.
    result.status = UnpackStatus::Unpacked;
    result.message = "resource archive " + archivePath + ": unpacked " + std::to_string(result.files) +
                     " files" + (damage.empty() ? "" : " again (" + damage + ")") + tidied;
    if (hadTarget && !ours) {
        if (::rmdir(target.c_str()) != 0) return inTheWay();  // something came into it meanwhile
        hadTarget = false;
    }
    if (hadTarget && ::renameat2(AT_FDCWD, tmp.c_str(), AT_FDCWD, target.c_str(), RENAME_EXCHANGE) == 0)
        return result;  // the guard removes the earlier files, now in `tmp`
    fs::path old;
    if (hadTarget) {
        std::string oldTmpl = (dest / (std::string(kOldPrefix) + "XXXXXX")).string();
        if (!::mkdtemp(oldTmpl.data()))
            return done(UnpackStatus::WriteFailed, archivePath, "cannot put the earlier files aside");
        if (!writeStamp(oldTmpl, kAsideStamp)) {
            fs::remove_all(oldTmpl, ec);
            return done(UnpackStatus::WriteFailed, archivePath, "cannot put the earlier files aside");
        }
        old = fs::path(oldTmpl) / "Archive";
        fs::rename(target, old, ec);
        if (ec) {
            fs::remove_all(oldTmpl, ec);
            return done(UnpackStatus::WriteFailed, archivePath, "cannot put the earlier files aside");
        }
    }
    fs::rename(tmp, target, ec);
    if (ec) {
        if (!old.empty()) {
            fs::rename(old, target, ec);
            fs::remove(old.parent_path(), ec);
        }
        return done(UnpackStatus::WriteFailed, archivePath,
                    "cannot move the unpacked files into " + target.string());
    }
    guard.keep = true;
    if (!old.empty()) fs::remove_all(old.parent_path(), ec);
    return result;
}

}  // namespace host
