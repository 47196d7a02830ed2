/*
 * Keeps integer and boolean settings in one small text file that is read at construction and
 * rewritten whole by flush. The text has a header, one line per entry and an end line with the
 * entry count, so parse can tell a complete file from a cut one. A save goes to a temporary file
 * beside the store, is synced, and then renamed over it, all under a lock file shared with other
 * saves. A file that cannot be read or parsed is moved aside and the store starts empty.
 */
#include "engine/store/FileStore.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include "engine/core/Log.h"

namespace engine {

namespace {

constexpr const char* kHeader = "stitchloft-store 1";

// Keys are written with '%', spaces and control characters as %XX, so every line splits on spaces.
std::string escapeKey(const std::string& k) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    // Unsigned, so bytes from 0x80 up compare above ' ' and pass through unchanged; as negative
    // values they would index outside `hex`. The key "a b%" becomes "a%20b%25".
    for (unsigned char c : k) {
        if (c == '%' || c <= ' ' || c == 0x7f) {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

bool unescapeKey(const std::string& s, std::string& out) {
    out.clear();
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '%') {
            out += s[i];
            continue;
        }
        // Two digits must follow the '%': "%2" is refused, "%20" gives a space. Only uppercase hex
        // is accepted, as escapeKey writes it.
        if (i + 2 >= s.size()) return false;
        auto val = [](char c) {
            return c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
        };
        int hi = val(s[i + 1]), lo = val(s[i + 2]);
        if (hi < 0 || lo < 0) return false;
        out += static_cast<char>(hi * 16 + lo);
        i += 2;
    }
    return true;
}

// One write may take only part of the data, so the loop goes on from where it stopped and retries
// when a signal interrupts it.
bool writeAll(int fd, const std::string& data) {
    const char* p = data.data();
    std::size_t left = data.size();
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    return true;
}

// "a/b" gives "a", "/store" gives "/", and a bare "store" gives ".", so the result can be opened
// as a folder.
std::string dirOf(const std::string& path) {
    auto slash = path.rfind('/');
    return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

std::string baseOf(const std::string& path) {
    auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Shared by flush, which names its temporary files with it, and removeLeftovers, which deletes by
// it; the two must agree.
constexpr const char* kTempMark = ".tmp-";

// Reads at most `limit` bytes of `fd` into `out`: false with `error` set when a read fails, false with
// `error` empty when there is more than `limit`.
bool readUpTo(int fd, std::size_t limit, std::string& out, std::string& error) {
    out.clear();
    char buffer[16384];
    while (true) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            error = std::string("read failed: ") + std::strerror(errno);
            return false;
        }
        if (n == 0) return true;
        // Checked before appending, so `out` never exceeds `limit`; exactly `limit` bytes are
        // accepted.
        if (out.size() + static_cast<std::size_t>(n) > limit) return false;
        out.append(buffer, static_cast<std::size_t>(n));
    }
}

// The save lock beside the store: held from a temporary file's making until its rename. -1 when it cannot
// be opened (the folder is read-only or missing); with `wait` false, also when another save holds it.
int lockSaves(const std::string& path, bool wait) {
    const std::string lockPath = path + ".lock";
    // Never followed: a symbolic link in the lock's place would have a save make or lock a file elsewhere.
    constexpr int kFlags = O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC;
    int fd = ::open(lockPath.c_str(), kFlags, 0644);
    if (fd < 0 && errno == ELOOP && ::unlink(lockPath.c_str()) == 0) {
        // The link goes (its target is left alone) and the lock is a file of the store's own again.
        logOnce("store-lock-link:" + lockPath, "the save lock " + lockPath +
                                                   " was a symbolic link; it was replaced by a plain lock file "
                                                   "(what it pointed to was not touched)");
        fd = ::open(lockPath.c_str(), kFlags, 0644);
    }
    if (fd < 0) return -1;
    // The lock belongs to the open descriptor: the caller keeps it open for as long as it needs
    // the lock and closes it to let go. The lock file itself stays on disk.
    while (::flock(fd, LOCK_EX | (wait ? 0 : LOCK_NB)) != 0) {
        if (errno == EINTR) continue;
        // close may change errno, and flush reports the reason from it.
        const int error = errno;
        ::close(fd);
        errno = error;
        return -1;
    }
    return fd;
}

}  // namespace

// An int "lives" of 3 and a true bool "mute" give the header, "i lives 3", "b mute 1" and "end 2".
std::string FileStore::serialize(const std::map<std::string, int>& ints,
                                 const std::map<std::string, bool>& bools) {
    std::ostringstream out;
    out << kHeader << '\n';
    for (auto& [k, v] : ints) out << "i " << escapeKey(k) << ' ' << v << '\n';
    for (auto& [k, v] : bools) out << "b " << escapeKey(k) << ' ' << (v ? 1 : 0) << '\n';
    out << "end " << ints.size() + bools.size() << '\n';
    return out.str();
}

// Entries collect in local maps and are moved out only after the end line has matched, so on
// failure the caller's `ints` and `bools` keep what they had.
bool FileStore::parse(const std::string& text, std::map<std::string, int>& ints,
                      std::map<std::string, bool>& bools, std::string& error) {
    std::map<std::string, int> gotInts;
    std::map<std::string, bool> gotBools;
    std::istringstream in(text);
    std::string line;
    int lineNo = 0;
    bool ended = false;
    auto fail = [&](const std::string& why) {
        error = "line " + std::to_string(lineNo) + ": " + why;
        return false;
    };
    while (std::getline(in, line)) {
        ++lineNo;
        if (ended) return fail("text after the end line");
        if (lineNo == 1) {
            if (line != kHeader) return fail("not a store file (no \"" + std::string(kHeader) + "\" header)");
            continue;
        }
        std::istringstream ls(line);
        std::string kind, key, value, extra;
        // The comma drops the result of reading `value`, because the end line has none; entries
        // are checked for it further down. A fourth word, or fewer than two, is malformed.
        if (!(ls >> kind >> key) || (ls >> value, false) || (ls >> extra)) return fail("malformed entry");
        if (kind == "end") {
            char* e = nullptr;
            errno = 0;
            unsigned long long n = std::strtoull(key.c_str(), &e, 10);
            // A file that lost a line is caught here: "end 2" after a single entry is refused, as
            // is a number with trailing characters.
            if (*e || errno || !value.empty() || n != gotInts.size() + gotBools.size())
                return fail("the end line does not match the entries (file cut short?)");
            ended = true;
            continue;
        }
        if (value.empty()) return fail("entry without a value");
        std::string k;
        if (!unescapeKey(key, k)) return fail("bad key");
        // A key may occur once across both kinds, so the same name as an int and as a bool is
        // refused too.
        if (gotInts.count(k) || gotBools.count(k)) return fail("key \"" + k + "\" twice");
        if (kind == "i") {
            char* e = nullptr;
            errno = 0;
            long v = std::strtol(value.c_str(), &e, 10);
            // errno catches values too big for long; the range test catches those that fit a wider
            // long but not an int, such as 2147483648.
            if (*e || errno || v < INT32_MIN || v > INT32_MAX) return fail("bad integer for \"" + k + "\"");
            gotInts[k] = static_cast<int>(v);
        } else if (kind == "b") {
            if (value != "0" && value != "1") return fail("bad boolean for \"" + k + "\"");
            gotBools[k] = value == "1";
        } else {
            return fail("unknown entry kind");
        }
    }
    if (lineNo == 0) {
        error = "empty file";
        return false;
    }
    if (!ended) return fail("no end line (file cut short?)");
    ints = std::move(gotInts);
    bools = std::move(gotBools);
    return true;
}

FileStore::FileStore(std::string path, Saving saving) : path_(std::move(path)), saving_(saving) {
    load();
    if (saving_ == Saving::On) removeLeftovers();
}

// A save holds the lock from making its temporary file until the rename. Once the lock is taken
// here, a file with the prefix was left by a save that never finished.
void FileStore::removeLeftovers() {
    const int lock = lockSaves(path_, false);
    if (lock < 0) return;  // a save is under way (or nothing can be written here): another time
    const std::string prefix = baseOf(path_) + kTempMark;
    const std::string dir = dirOf(path_);
    if (DIR* d = ::opendir(dir.c_str())) {
        while (dirent* e = ::readdir(d))
            if (std::string(e->d_name).rfind(prefix, 0) == 0) ::unlink((dir + "/" + e->d_name).c_str());
        ::closedir(d);
    }
    ::close(lock);
}

void FileStore::load() {
    std::string text, error;
    // Not blocking: a pipe or device put in the store's place is refused, not waited on.
    const int fd = ::open(path_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0 && errno == ENOENT) return;  // first run: no store yet
    if (fd < 0) error = std::string("cannot open: ") + std::strerror(errno);
    struct stat st {};
    // Examines the open descriptor and not the path, so the file checked is the one that is read.
    // From here on an empty `error` means nothing has gone wrong yet.
    if (fd >= 0 && ::fstat(fd, &st) != 0) error = std::string("cannot be examined: ") + std::strerror(errno);
    if (fd >= 0 && error.empty()) {
        if (S_ISDIR(st.st_mode))
            error = "it is a folder, not a file";
        else if (!S_ISREG(st.st_mode))
            error = "it is not a regular file";
        else if (st.st_size > kMaxFileBytes)
            error = "it is " + std::to_string(st.st_size) + " bytes, far more than a store ever holds (at most " +
                    std::to_string(kMaxFileBytes) + "); not read";
        else if (!readUpTo(fd, kMaxFileBytes, text, error) && error.empty())
            error = "it grew past " + std::to_string(kMaxFileBytes) + " bytes while it was read";
    }
    if (fd >= 0) ::close(fd);
    if (error.empty() && parse(text, ints_, bools_, error)) return;
    corrupt_ = true;
    ints_.clear();
    bools_.clear();
    // Keep the bad file for inspection under a name no later save touches.
    std::string aside = path_ + ".corrupt";
    // Looks for a free name: with ".corrupt" and ".corrupt.1" taken, the file goes to
    // ".corrupt.2".
    for (int i = 1; ::access(aside.c_str(), F_OK) == 0 && i < 1000; ++i)
        aside = path_ + ".corrupt." + std::to_string(i);
    std::string where = ::rename(path_.c_str(), aside.c_str()) == 0
                            ? "kept aside as " + aside
                            : "could not be moved aside (" + std::string(std::strerror(errno)) + ")";
    logOnce("store-corrupt:" + path_,
            "store file " + path_ + " is unreadable (" + error + "); starting empty; it was " + where);
}

// Returns true only once the new file is in place. With saving off it returns false without
// touching the disk, though `saves` still counts the call.
bool FileStore::flush() {
    ++saves;
    if (saving_ == Saving::Off) return false;
    std::string data = serialize(ints_, bools_);
    std::string tmp;
    int lock = -1;
    auto failed = [&](const char* what) {
        // Taken first, because the unlink and close below can overwrite errno.
        std::string why = std::strerror(errno);
        if (!tmp.empty()) ::unlink(tmp.c_str());
        if (lock >= 0) ::close(lock);
        std::string message = "store not saved to " + path_ + ": " + what + " failed (" + why +
                              "); the previous file is unchanged";
        // A failure that repeats with the same message is logged once; a successful save clears
        // lastFailure_, so a later one is logged again.
        if (message != lastFailure_) log(LogLevel::Error, message);
        lastFailure_ = message;
        return false;
    };
    lock = lockSaves(path_, true);
    if (lock < 0) return failed("locking");
    std::string name = path_ + kTempMark + "XXXXXX";
    int fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0) return failed("creating the temporary file");
    // Set only once the file exists, so a failure before this point has nothing to unlink.
    tmp = name;
    if (!writeAll(fd, data)) {
        ::close(fd);
        return failed("writing");
    }
    // The data must reach the disk before the rename; otherwise a power cut could leave the
    // store's name on an empty or partial file.
    if (::fsync(fd) != 0) {
        ::close(fd);
        return failed("syncing");
    }
    // close can report a write error that came late, so it is checked before the old store is
    // replaced.
    if (::close(fd) != 0) return failed("closing");
    if (::rename(tmp.c_str(), path_.c_str()) != 0) return failed("renaming");
    // The rename itself reaches the disk with the directory.
    int dfd = ::open(dirOf(path_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    ::close(lock);
    lastFailure_.clear();
    return true;
}

}  // namespace engine
