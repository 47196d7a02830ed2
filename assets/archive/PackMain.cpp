// Packs the resource archive for the build:
//   sl_archive_packer <settings.ini> <contents.txt> <pictures folder> <resource folder> <stamp file>
// The archive's name ("archive", default "Archive.zip") and password ("archive_password") come from the
// settings file. Every picture of the contents list must be in the pictures folder. The stamp (names, sizes
// and times of the packed files, the settings and the packer's format) lets an unchanged archive stand
// without repacking.
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include "assets/archive/ArchivePack.h"

namespace fs = std::filesystem;

int main(int argc, char** argv) {
    if (argc != 6) {
        std::cerr
            << "usage: sl_archive_packer <settings.ini> <contents.txt> <pictures folder> <resource folder> "
               "<stamp file>\n";
        return 2;
    }
    const fs::path settingsFile = argv[1], contents = argv[2], src = argv[3], outDir = argv[4],
                   stampFile = argv[5];
    try {
        auto settings = assets::readSettings(settingsFile);
        const std::string password = settings["archive_password"];
        const std::string name = settings.count("archive") ? settings["archive"] : "Archive.zip";
        if (password.empty())
            throw std::runtime_error(settingsFile.string() + " has no archive_password line");
        if (name.empty() || fs::path(name).filename() != fs::path(name))
            throw std::runtime_error(settingsFile.string() + ": 'archive' must be a plain file name");

        std::string missing;
        for (const std::string& n : assets::archiveContents(contents))
            if (!fs::is_regular_file(src / n)) missing += " " + n;
        if (!missing.empty())
            throw std::runtime_error("pictures for the archive are missing from " + src.string() + ":" +
                                     missing);

        std::ostringstream stamp;
        std::ifstream settingsIn(settingsFile);
        stamp << "format " << assets::kPackFormat << "\n" << settingsIn.rdbuf() << "\n";
        for (const auto& e : fs::recursive_directory_iterator(src))
            if (e.is_regular_file())
                stamp << fs::relative(e.path(), src).generic_string() << " " << e.file_size() << " "
                      << e.last_write_time().time_since_epoch().count() << "\n";
        const fs::path out = outDir / name;
        std::ostringstream old;
        if (std::ifstream in(stampFile); in) old << in.rdbuf();
        if (old.str() == stamp.str() && fs::is_regular_file(out)) return 0;  // nothing changed

        assets::PackResult r = assets::packArchive(src, out, password);
        if (!r.ok) throw std::runtime_error(r.message);
        std::ofstream(stampFile) << stamp.str();
        std::cout << r.message << "\n";
    } catch (const std::exception& e) {
        std::cerr << "archive: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
