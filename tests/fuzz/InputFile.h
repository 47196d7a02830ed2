// For parsers that read a file by its path: each input is written to the same file in a temporary folder
// of the fuzzer's own, removed when the fuzzer ends.
#pragma once
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

class InputFile {
  public:
    explicit InputFile(const char* name) {
        char tmpl[] = "/tmp/stitchloft-fuzz-XXXXXX";
        if (!::mkdtemp(tmpl)) std::abort();
        dir_ = tmpl;
        path_ = dir_ + "/" + name;
    }
    ~InputFile() {
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    const std::string& write(const std::uint8_t* data, std::size_t size) {
        std::ofstream out(path_, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
        if (!out.flush()) std::abort();
        return path_;
    }

  private:
    std::string dir_, path_;
};
