// The engine's log lines caught for a test: clear gLog, then setLogSink(&capture).
#pragma once
#include <string>
#include <vector>

#include "engine/core/Log.h"

inline std::vector<std::string> gLog;
inline void capture(engine::LogLevel, const std::string& m) {
    gLog.push_back(m);
}
