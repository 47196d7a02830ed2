// The simulator's script language: one command a line, '#' starts a comment, points in canvas units.
// Every line of output is one JSON object, flushed as written. Shared by stitchloft-sim and
// stitchloft --script (which adds screenshot through an extension).
#pragma once
#include <functional>
#include <istream>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "engine/app/Application.h"
#include "engine/audio/Audio.h"
#include "engine/input/Events.h"

namespace programs {

class ScriptRunner {
public:
    struct Env {
        std::function<void(int)> stepFrames;  // runs n frames of 1/60 s
        engine::Application* app = nullptr;
        engine::RecordingAudio* audio = nullptr;  // the audio calls to report (null: none)
    };
    // A command of its own: gets the words (words[0] is the command); returns an error text or "".
    using Extension = std::function<std::string(const std::vector<std::string>& words)>;

    ScriptRunner(std::ostream& out, Env env);
    void addCommand(const std::string& name, Extension ext) { extensions_[name] = std::move(ext); }
    // Runs every line; returns when the input ends. A touch still down at the end is left as it is.
    void run(std::istream& in);
    void runLine(const std::string& line, int lineNo);
    // Writes one JSON object as one line, flushed.
    void emit(const std::string& json);
    // Parses a number, false when the word is not one.
    static bool number(const std::string& w, double& out);

private:
    std::string exec(const std::vector<std::string>& w);
    void touch(int phase, float x, float y);
    std::string dumpJson() const;
    std::string stateJson() const;
    std::string audioJson();
    std::string storeJson() const;

    std::ostream& out_;
    Env env_;
    std::map<std::string, Extension> extensions_;
    engine::Touch touch_;
    bool down_ = false;
};

// Splits a line into words, dropping a '#' comment.
std::vector<std::string> splitWords(const std::string& line);

}  // namespace programs
