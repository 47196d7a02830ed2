// Where the game's data folder (pictures, sounds, settings) is, found at run time: the folder given on the
// command line; else beside the running program, installed (../share/stitchloft from the program's folder)
// or in the build tree (resources/ beside the program). A folder is whole when every file its files.list
// lists is there.
#pragma once
#include <string>

namespace programs {

// The installed data folder relative to the installed program's folder (DATADIR/stitchloft from BINDIR,
// set by the build: "../share/stitchloft").
extern const char* const kInstalledDataFromProgram;

// The folder of the running program (from /proc/self/exe), or "" when it cannot be read.
std::string programFolder();

// The data folder to use: `given` when not empty, else the first of the folders beside `programDir` that
// holds a files.list. Returns "" with `error` naming the folders looked at when there is none.
std::string findDataFolder(const std::string& given, const std::string& programDir, std::string& error);

// "" when `dir` is a whole data folder; else a message naming the folder and what is missing.
std::string checkDataFolder(const std::string& dir);

// findDataFolder for the running program, then checkDataFolder: the folder, or "" with `error` set.
std::string dataFolder(const std::string& given, std::string& error);

}  // namespace programs
