/*
 * Builds an encrypted zip from a folder and from entries held in memory, and reads the two text
 * formats used around it, key=value settings and name patterns. Packing first collects and sorts
 * the names, then passes each entry through one shared lambda, and zip_close writes the data to a
 * temporary file that is renamed over the target. Failures in libzip and in the rename come back
 * in PackResult, while the readers throw when a file cannot be opened. Sources must stay readable
 * and unchanged until zip_close, because libzip reads them only then.
 */
#include "assets/archive/ArchivePack.h"

#include <zip.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace fs = std::filesystem;

namespace assets {

namespace {

// Carriage return counts as blank, so lines ending in CRLF read like those ending in LF. For " a b
// \r" the first kept index is 1 and the last is 3, which gives the 3 characters "a b".
std::string trim(const std::string& s) {
    auto b = s.find_first_not_of(" \t\r");
    if (b == std::string::npos) return "";
    return s.substr(b, s.find_last_not_of(" \t\r") - b + 1);
}

std::string zipError(zip_t* za) {
    return za ? zip_strerror(za) : "unknown error";
}

}  // namespace

PackResult packArchive(const fs::path& srcDir, const fs::path& outFile, const std::string& password,
                       const std::vector<ArchiveEntry>& extraEntries) {
    PackResult r;
    const std::string out = outFile.string();
    if (password.empty()) {
        r.message = out + ": no archive password given";
        return r;
    }
    std::vector<std::pair<std::string, fs::path>> files;  // entry name, file on disk
    std::error_code ec;
    if (!srcDir.empty()) {
        if (!fs::is_directory(srcDir, ec)) {
            r.message = out + ": the folder to pack, " + srcDir.string() + ", is missing";
            return r;
        }
        for (auto it = fs::recursive_directory_iterator(srcDir, ec);
             !ec && it != fs::recursive_directory_iterator(); it.increment(ec))
            if (it->is_regular_file(ec))
                files.emplace_back(fs::relative(it->path(), srcDir).generic_string(), it->path());
        if (ec) {
            r.message = out + ": cannot list " + srcDir.string() + ": " + ec.message();
            return r;
        }
        std::sort(files.begin(), files.end());
    }
    // libzip leaves no file behind for an archive without entries, so the rename below would have
    // nothing to move.
    if (files.empty() && extraEntries.empty()) {
        r.message = out + ": nothing to pack in " + srcDir.string();
        return r;
    }

    const std::string tmp = out + ".tmp";
    fs::remove(tmp, ec);
    int err = 0;
    zip_t* za = zip_open(tmp.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    if (!za) {
        zip_error_t ze;
        zip_error_init_with_code(&ze, err);
        r.message = tmp + ": cannot be created: " + zip_error_strerror(&ze);
        zip_error_fini(&ze);
        return r;
    }
    // Ends a run while za is still open: zip_discard frees the handle without writing. The reason
    // must already be text by then, since zipError needs a live handle.
    auto fail = [&](const std::string& why) {
        r.message = out + ": " + why;
        zip_discard(za);
        fs::remove(tmp, ec);
        return r;
    };
    auto add = [&](const std::string& name, zip_source_t* src, bool encrypt, const std::string& what) {
        if (!src) return what + " cannot be read: " + zipError(za);
        // On success the archive owns src; on failure it still belongs to this code and must be
        // freed. The overwrite flag lets an extra entry replace a folder file of the same name.
        zip_int64_t idx = zip_file_add(za, name.c_str(), src, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
        if (idx < 0) {
            zip_source_free(src);
            return what + " cannot be added: " + zipError(za);
        }
        zip_file_set_mtime(za, static_cast<zip_uint64_t>(idx), 0, 0);
        if (encrypt &&
            zip_file_set_encryption(za, static_cast<zip_uint64_t>(idx), ZIP_EM_AES_256, password.c_str()) < 0)
            return what + " cannot be encrypted: " + zipError(za);
        ++r.files;
        return std::string();
    };
    for (const auto& [name, path] : files) {
        std::string e = add(name, zip_source_file(za, path.c_str(), 0, -1), true, path.string());
        if (!e.empty()) return fail(e);
    }
    for (const ArchiveEntry& x : extraEntries) {
        // The buffer is handed over without a copy or a transfer of ownership (last argument 0),
        // so extraEntries must outlive zip_close.
        std::string e = add(x.name, zip_source_buffer(za, x.data.data(), x.data.size(), 0), x.encrypt,
                            "entry \"" + x.name + "\"");
        if (!e.empty()) return fail(e);
    }
    // A failed zip_close leaves the handle open, so fail may still discard it. After a successful
    // one za is gone, which is why the rename error below cleans up by itself.
    if (zip_close(za) < 0) return fail("cannot be written: " + zipError(za));
    fs::rename(tmp, outFile, ec);
    if (ec) {
        fs::remove(tmp, ec);
        r.message = out + ": cannot be put in place: " + ec.message();
        r.files = 0;
        return r;
    }
    r.ok = true;
    r.message = out + ": " + std::to_string(r.files) + " files packed";
    return r;
}

std::map<std::string, std::string> readSettings(const fs::path& file) {
    std::map<std::string, std::string> out;
    std::ifstream in(file);
    if (!in) throw std::runtime_error("settings file " + file.string() + " cannot be read");
    for (std::string line; std::getline(in, line);) {
        line = trim(line);
        if (line.empty() || line[0] == '#' || line[0] == ';') continue;
        auto eq = line.find('=');
        if (eq == std::string::npos) continue;
        // The first '=' splits the line, so "a = b=c" stores "b=c" under "a". A repeated key keeps
        // its last value.
        out[trim(line.substr(0, eq))] = trim(line.substr(eq + 1));
    }
    return out;
}

std::vector<std::string> archiveContents(const fs::path& contentsFile) {
    std::ifstream in(contentsFile);
    if (!in) throw std::runtime_error("archive contents list " + contentsFile.string() + " cannot be read");
    std::vector<std::string> names;
    int number = 0;
    for (std::string line; std::getline(in, line);) {
        ++number;
        line = trim(line);
        if (line.empty() || line[0] == '#') continue;
        const std::string where = contentsFile.string() + ":" + std::to_string(number) + ": ";
        auto bar = line.find('|');
        if (bar == std::string::npos) throw std::runtime_error(where + "expected 'pattern | counts'");
        std::string pattern = trim(line.substr(0, bar));
        std::vector<int> counts;
        std::istringstream cs(line.substr(bar + 1));
        for (int c; cs >> c;) {
            if (c < 1) throw std::runtime_error(where + "counts start at 1");
            counts.push_back(c);
        }
        std::size_t places = 0;
        for (std::size_t p = pattern.find("%d"); p != std::string::npos; p = pattern.find("%d", p + 2))
            ++places;
        // The pattern becomes a snprintf format, so a '%' outside "%d" would read arguments that
        // are not passed. "%%d" is refused too: two signs, one place.
        if (std::count(pattern.begin(), pattern.end(), '%') != static_cast<long>(places))
            throw std::runtime_error(where + "only %d may stand in a name pattern: " + pattern);
        // Reading numbers must have stopped at the end of the line; "3 x" stops at the x and is
        // refused.
        if (!cs.eof() || (places != 1 && places != 2) || (places == 1 && counts.size() != 1) ||
            (places == 2 && counts.empty()))
            throw std::runtime_error(where + "the counts do not fit the pattern " + pattern);
        char buf[256];
        for (std::size_t g = 0; g < counts.size(); ++g)
            for (int i = 1; i <= counts[g]; ++i) {
                // With two places the first number is the position of the count and the second
                // runs up to it: "a%d_%d | 2 1" gives a1_1, a1_2, a2_1.
                if (places == 1)
                    std::snprintf(buf, sizeof buf, pattern.c_str(), i);
                else
                    std::snprintf(buf, sizeof buf, pattern.c_str(), static_cast<int>(g + 1), i);
                names.push_back(buf);
            }
    }
    return names;
}

}  // namespace assets
