// An engine test whose pictures and particle files are looked up in a fresh folder of its own, with the
// engine's log lines caught in gLog.
#pragma once
#include <unistd.h>

#include <filesystem>
#include <string>

#include "EngineFixture.h"
#include "engine/core/Log.h"
#include "engine/resources/Resources.h"
#include "tests/engine/LogCapture.h"

class PictureFolderTest : public EngineTest {
  protected:
    explicit PictureFolderTest(std::string prefix) : prefix_(std::move(prefix)) {}
    void SetUp() override {
        EngineTest::SetUp();
        dir = std::filesystem::temp_directory_path() / (prefix_ + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        engine::Resources::instance().setSearchPaths({dir.string()});
        gLog.clear();
        engine::resetLogOnce();
        engine::setLogSink(&capture);
    }
    void TearDown() override {
        engine::setLogSink(nullptr);
        EngineTest::TearDown();
        std::filesystem::remove_all(dir);
    }
    std::filesystem::path dir;

  private:
    std::string prefix_;
};
