// Engine log: one line a message on standard error; logOnce() reports a key only the first time.
#pragma once
#include <string>

namespace engine {

enum class LogLevel { Info, Warning, Error };

void log(LogLevel level, const std::string& message);
// Logs the message only the first time this key is seen (a missing picture is reported once by name).
void logOnce(const std::string& key, const std::string& message);
// Silences Info lines (tests and the simulator keep their output clean).
void setLogQuiet(bool quiet);
// Where log lines go; nullptr restores standard error. Tests capture the log with it.
void setLogSink(void (*sink)(LogLevel, const std::string&));
void resetLogOnce();

}  // namespace engine
