/*
 * Packs a folder's files and in-memory entries into a zip, and reads the two text files that steer
 * the packing. packArchive() collects and sorts the files, seal() deflates, encrypts and
 * authenticates each one, and sealedSource() feeds the finished record to libzip, which copies it
 * unchanged. libzip reads its sources at zip_close(), so whatever they point to has to live until
 * then. The two readers stand apart from this and throw on bad input, while packArchive() reports
 * the failures it checks for in a PackResult.
 */
#include "assets/archive/ArchivePack.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <zip.h>
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>

namespace fs = std::filesystem;

namespace assets {

namespace {

// Carriage returns go too, so a file with CRLF line ends reads like one with LF.
std::string trim(const std::string& s) {
    auto b = s.find_first_not_of(" \t\r");
    if (b == std::string::npos) return "";
    return s.substr(b, s.find_last_not_of(" \t\r") - b + 1);
}

// Copies the text: the pointer libzip returns belongs to the archive and is dead after
// zip_discard().
std::string zipError(zip_t* za) {
    return za ? zip_strerror(za) : "unknown error";
}

// An empty file is a success: inserting nothing sets the fail bit of `s` alone, and the result
// looks only at the input stream.
bool readWhole(const fs::path& p, std::string& out) {
    std::ifstream in(p, std::ios::binary);
    if (!in) return false;
    std::ostringstream s;
    s << in.rdbuf();
    out = s.str();
    return !in.bad();
}

// An entry's data as it lies in the archive, sealed the WinZip AES-256 way (what libzip reads with the
// password): salt, password check, the deflated data in AES counter mode, the first ten bytes of an
// HMAC-SHA1 of that. libzip picks a random salt when it seals an entry itself, so two packs of the same
// pictures would differ; here the salt is made from the entry (an HMAC-SHA256 under the password of its
// name and bytes), so the same pictures give the same archive and different entries different keys.
struct SealedEntry {
    std::string bytes;
    std::uint32_t crc = 0;  // of the plain data
    std::uint64_t size = 0;
};

// These are part of the format: a reader derives its keys with the same values, so changing one
// makes the entries unreadable even with the right password.
constexpr int kSaltLength = 16, kKeyLength = 32, kCheckLength = 2, kMacLength = 10, kRounds = 1000;

bool deflateRaw(const std::string& in, std::string& out) {
    z_stream z{};
    // Negative window bits give a bare deflate stream, since a zip entry holds no zlib header or
    // trailer.
    if (deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 9, Z_DEFAULT_STRATEGY) != Z_OK)
        return false;
    // The worst case for this input, so the single deflate() call with Z_FINISH has room to end;
    // the resize after it drops the unused tail.
    out.resize(deflateBound(&z, static_cast<uLong>(in.size())));
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
    z.avail_in = static_cast<uInt>(in.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    const bool ok = deflate(&z, Z_FINISH) == Z_STREAM_END;
    out.resize(z.total_out);
    deflateEnd(&z);
    return ok;
}

// Order matters: the salt comes from the plain bytes, the keys from the salt, and the
// authentication code from the data once encrypted. On false `out` may be partly filled, so the
// caller must drop it.
bool seal(const std::string& name, const std::string& plain, const std::string& password, SealedEntry& out) {
    using Bytes = unsigned char*;
    auto bytes = [](const std::string& s) { return reinterpret_cast<const unsigned char*>(s.data()); };
    out.size = plain.size();
    out.crc = static_cast<std::uint32_t>(
        ::crc32(::crc32(0L, Z_NULL, 0), bytes(plain), static_cast<uInt>(plain.size())));
    std::string data;
    if (!deflateRaw(plain, data)) return false;

    unsigned char salt[EVP_MAX_MD_SIZE];
    unsigned int saltFull = 0;
    // The zero byte marks where the name ends; without it name "ab" with data "c" and name "a"
    // with data "bc" would share a salt.
    const std::string saltOf = name + '\0' + plain;
    if (!HMAC(EVP_sha256(), password.data(), static_cast<int>(password.size()), bytes(saltOf), saltOf.size(),
              salt, &saltFull) ||
        saltFull < kSaltLength)
        return false;
    // One derivation yields 66 bytes: 0 to 31 are the AES key, 32 to 63 the HMAC key, 64 and 65
    // the password check.
    unsigned char keys[2 * kKeyLength + kCheckLength];
    if (!PKCS5_PBKDF2_HMAC_SHA1(password.data(), static_cast<int>(password.size()), salt, kSaltLength,
                                kRounds, sizeof keys, keys))
        return false;

    // Counter mode with a little-endian block counter from 1: the key stream is the counters encrypted.
    const std::size_t blocks = (data.size() + 15) / 16;
    std::string stream(blocks * 16, '\0');
    for (std::size_t b = 0; b < blocks; ++b) {
        std::uint64_t n = b + 1;
        // Fills the low eight bytes, lowest first, and leaves the rest zero: block 1 begins 01 00,
        // block 256 begins 00 01.
        for (int i = 0; i < 8; ++i) stream[b * 16 + i] = static_cast<char>(n >> (8 * i));
    }
    std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> aes(EVP_CIPHER_CTX_new(),
                                                                        &EVP_CIPHER_CTX_free);
    int written = 0;
    // Encrypts the counters in place. They are whole blocks, so the update yields the full stream
    // and no final call is needed.
    if (!aes || !EVP_EncryptInit_ex(aes.get(), EVP_aes_256_ecb(), nullptr, keys, nullptr) ||
        !EVP_CIPHER_CTX_set_padding(aes.get(), 0) ||
        (blocks > 0 && !EVP_EncryptUpdate(aes.get(), reinterpret_cast<Bytes>(stream.data()), &written,
                                          bytes(stream), static_cast<int>(stream.size()))))
        return false;
    for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>(data[i] ^ stream[i]);

    unsigned char mac[EVP_MAX_MD_SIZE];
    unsigned int macLength = 0;
    // Has to follow the XOR, as it covers the encrypted bytes. SHA-1 gives 20 bytes, of which the
    // record keeps 10.
    if (!HMAC(EVP_sha1(), keys + kKeyLength, kKeyLength, bytes(data), data.size(), mac, &macLength))
        return false;
    out.bytes.assign(reinterpret_cast<const char*>(salt), kSaltLength);
    out.bytes.append(reinterpret_cast<const char*>(keys + 2 * kKeyLength), kCheckLength);
    out.bytes += data;
    out.bytes.append(reinterpret_cast<const char*>(mac), kMacLength);
    return true;
}

// A libzip source of an entry sealed already: libzip copies data that says it is compressed and
// encrypted as it is, and takes its size and checksum from what the source tells.
struct SealedSource {
    SealedEntry entry;
    std::size_t at = 0;
    zip_error_t error;
};

// `user` is the SealedSource; what `data` points to changes with the command. Reading only moves
// forward, and each open starts again at the first byte.
zip_int64_t sealedSource(void* user, void* data, zip_uint64_t len, zip_source_cmd_t cmd) {
    auto* s = static_cast<SealedSource*>(user);
    switch (cmd) {
        case ZIP_SOURCE_OPEN:
            s->at = 0;
            return 0;
        case ZIP_SOURCE_READ: {
            // At the end of the record n is 0, which tells libzip the data is finished.
            const std::size_t n = std::min<std::size_t>(len, s->entry.bytes.size() - s->at);
            std::memcpy(data, s->entry.bytes.data() + s->at, n);
            s->at += n;
            return static_cast<zip_int64_t>(n);
        }
        case ZIP_SOURCE_CLOSE:
            return 0;
        case ZIP_SOURCE_STAT: {
            auto* st = static_cast<zip_stat_t*>(data);
            zip_stat_init(st);
            // The plain length, while `comp_size` counts the whole record with salt, check and
            // code: 100 deflated bytes are reported as 128.
            st->size = s->entry.size;
            st->comp_size = s->entry.bytes.size();
            st->crc = s->entry.crc;
            st->comp_method = ZIP_CM_DEFLATE;
            st->encryption_method = ZIP_EM_AES_256;
            st->valid = ZIP_STAT_SIZE | ZIP_STAT_COMP_SIZE | ZIP_STAT_CRC | ZIP_STAT_COMP_METHOD |
                        ZIP_STAT_ENCRYPTION_METHOD;
            return sizeof *st;
        }
        case ZIP_SOURCE_GET_FILE_ATTRIBUTES: {
            // a plain file readable by all, whatever the build's umask made of the picture on disk
            auto* a = static_cast<zip_file_attributes_t*>(data);
            a->valid |= ZIP_FILE_ATTRIBUTES_HOST_SYSTEM | ZIP_FILE_ATTRIBUTES_EXTERNAL_FILE_ATTRIBUTES;
            a->host_system = ZIP_OPSYS_UNIX;
            a->external_file_attributes = 0100644u << 16;
            return 0;
        }
        case ZIP_SOURCE_ERROR:
            return zip_error_to_data(&s->error, data, len);
        // The last command a source gets; nothing may use `s` after it.
        case ZIP_SOURCE_FREE:
            zip_error_fini(&s->error);
            delete s;
            return 0;
        // A command handled above has to be listed here too, or libzip takes it as unsupported; -1
        // ends the list.
        case ZIP_SOURCE_SUPPORTS:
            return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE,
                                                  ZIP_SOURCE_STAT, ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE,
                                                  ZIP_SOURCE_GET_FILE_ATTRIBUTES, -1);
        default:
            zip_error_set(&s->error, ZIP_ER_OPNOTSUPP, 0);
            return -1;
    }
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
        // Directory order is unspecified, so without the sort the same files could give different
        // archives.
        std::sort(files.begin(), files.end());
    }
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
    // Usable only while `za` is open: zip_discard() frees it, and so does a zip_close() that
    // succeeds.
    auto fail = [&](const std::string& why) {
        r.message = out + ": " + why;
        zip_discard(za);
        fs::remove(tmp, ec);
        return r;
    };
    // Encrypted entries come sealed already (see seal()); the others libzip deflates as it writes them.
    auto add = [&](const std::string& name, const std::string& data, bool encrypt, const std::string& what) {
        zip_source_t* src = nullptr;
        if (encrypt) {
            auto sealed = std::make_unique<SealedSource>();
            zip_error_init(&sealed->error);
            if (!seal(name, data, password, sealed->entry)) {
                zip_error_fini(&sealed->error);
                return what + " cannot be encrypted";
            }
            // Once the source exists the callback frees the record on ZIP_SOURCE_FREE; if none was
            // made, the unique_ptr still does.
            if ((src = zip_source_function(za, sealedSource, sealed.get()))) sealed.release();
        } else {
            // With 0 libzip will not free the buffer, and it reads it only at zip_close(). That
            // holds because only the caller's `extraEntries` can come this way; the short-lived
            // buffers of folder files are sealed into a record of their own.
            src = zip_source_buffer(za, data.data(), data.size(), 0);
        }
        if (!src) return what + " cannot be added: " + zipError(za);
        // A name already present is replaced, not refused. On success the archive owns `src`; on
        // failure it must be freed here.
        zip_int64_t idx = zip_file_add(za, name.c_str(), src, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
        if (idx < 0) {
            zip_source_free(src);
            return what + " cannot be added: " + zipError(za);
        }
        const auto at = static_cast<zip_uint64_t>(idx);
        // A fixed time, since the current one would make every run's archive differ.
        zip_file_set_mtime(za, at, 0, 0);
        // no password: libzip only marks the entry, whose data is encrypted already
        if (encrypt && zip_file_set_encryption(za, at, ZIP_EM_AES_256, nullptr) < 0)
            return what + " cannot be encrypted: " + zipError(za);
        ++r.files;
        return std::string();
    };
    for (const auto& [name, path] : files) {
        std::string bytes;
        if (!readWhole(path, bytes)) return fail(path.string() + " cannot be read");
        std::string e = add(name, bytes, true, path.string());
        if (!e.empty()) return fail(e);
    }
    for (const ArchiveEntry& x : extraEntries) {
        std::string e = add(x.name, x.data, x.encrypt, "entry \"" + x.name + "\"");
        if (!e.empty()) return fail(e);
    }
    // The file is written here, so disk errors show up now. A failed close leaves `za` open, which
    // is why fail() may still discard it.
    if (zip_close(za) < 0) return fail("cannot be written: " + zipError(za));
    // `za` is gone by now, so a failure here cannot go through fail().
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

// Splits at the first '=', so "key = a=b" gives "key" the value "a=b". A line without '=' is
// passed over, and a key given twice keeps its last value.
std::map<std::string, std::string> readSettings(const fs::path& file) {
    std::map<std::string, std::string> out;
    std::ifstream in(file);
    if (!in) throw std::runtime_error("settings file " + file.string() + " cannot be read");
    for (std::string line; std::getline(in, line);) {
        line = trim(line);
        if (line.empty() || line[0] == '#' || line[0] == ';') continue;
        auto eq = line.find('=');
        if (eq == std::string::npos) continue;
        out[trim(line.substr(0, eq))] = trim(line.substr(eq + 1));
    }
    return out;
}

// Expands each pattern by its counts. "A_%d.png | 3" gives A_1.png to A_3.png; with two places
// each count is one group's size, so "B_%d_%d.png | 2 1" gives B_1_1.png, B_1_2.png and B_2_1.png.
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
        // The pattern becomes snprintf()'s format with only int arguments, so each '%' must belong
        // to a counted "%d"; "%%d" has two signs for one place and is rejected.
        if (std::count(pattern.begin(), pattern.end(), '%') != static_cast<long>(places))
            throw std::runtime_error(where + "only %d may stand in a name pattern: " + pattern);
        // The number loop stops at the end of the line or at the first thing that is no number, so
        // "3 x" is not at eof and is refused here.
        if (!cs.eof() || (places != 1 && places != 2) || (places == 1 && counts.size() != 1) ||
            (places == 2 && counts.empty()))
            throw std::runtime_error(where + "the counts do not fit the pattern " + pattern);
        char buf[256];
        for (std::size_t g = 0; g < counts.size(); ++g)
            for (int i = 1; i <= counts[g]; ++i) {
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
