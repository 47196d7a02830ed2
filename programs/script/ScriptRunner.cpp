/*
 * Runs a text script against the engine, one command a line, and writes its results as one JSON
 * object a line. run reads the lines, runLine splits each and hands the words to exec, and a text
 * that exec returns becomes an error object. Input commands queue touches or keys with the
 * Director and then step frames through env_, so time moves only as far as the script asks. The
 * touch state in touch_ and down_ lasts from line to line, which lets down, move and up be
 * separate commands. Other files add commands through extensions_.
 */
#include "programs/script/ScriptRunner.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <sstream>

#include "engine/core/Json.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/store/Store.h"
#include "game/app/GameState.h"

namespace programs {

using engine::JsonWriter;

namespace {

// With this rate the limit below comes to 60 * 60 * 60 = 216000 frames, which fits an int with
// room to spare.
constexpr double kFramesPerSecond = 60;
// The longest one frames, wait or drag line may run: an hour on the virtual clock.
constexpr double kMaxFrames = kFramesPerSecond * 60 * 60;

// The whole frames of a count, or an error naming the command when it is negative or too long.
std::string frameCount(const std::string& command, double frames, int& out) {
    // Both limits are tested on the double, before the conversion, so a huge count cannot overflow
    // the int.
    if (frames < 0) return "'" + command + "': a negative count or time";
    if (frames > kMaxFrames)
        return "'" + command + "': too long (at most " + std::to_string(static_cast<int>(kMaxFrames)) +
               " frames, an hour)";
    // Rounds to the nearest frame: "wait 0.01" is 0.6 of a frame and runs 1, while "wait 0.005" is
    // 0.3 and runs none.
    out = static_cast<int>(std::lround(frames));
    return "";
}

// One end of a shared variable's range as people write it.
std::string rangeEnd(const game::SharedValue& sv, double v) {
    // Whole kinds print without a fraction. Floats go through a stream because to_string would
    // show 0.5 as "0.500000".
    if (sv.kind != game::SharedValue::Float) return std::to_string(static_cast<long long>(v));
    std::ostringstream s;
    s << static_cast<float>(v);
    return s.str();
}

}  // namespace

std::vector<std::string> splitWords(const std::string& line) {
    // Everything from the first '#' is dropped; with none, find returns npos and substr keeps the
    // whole line. There is no quoting, so a file name with a space or a '#' in it cannot be
    // written in a script.
    std::string s = line.substr(0, line.find('#'));
    std::istringstream in(s);
    std::vector<std::string> w;
    for (std::string x; in >> x;) w.push_back(x);
    return w;
}

bool ScriptRunner::number(const std::string& w, double& out) {
    if (w.empty()) return false;
    char* end = nullptr;
    out = std::strtod(w.c_str(), &end);
    // The whole word must be used up, so "12px" fails, and isfinite refuses "inf", "nan" and
    // overflows such as "1e999", which strtod would accept. out may have been written even when
    // the result is false.
    return end && *end == '\0' && std::isfinite(out);
}

ScriptRunner::ScriptRunner(std::ostream& out, Env env) : out_(out), env_(std::move(env)) {}

void ScriptRunner::emit(const std::string& json) {
    out_ << json << '\n';
    // Flushed for each object, so a program reading through a pipe gets an answer before the next
    // command runs.
    out_.flush();
}

void ScriptRunner::run(std::istream& in) {
    std::string line;
    // Counts blank and comment lines too, so the number in an error is the line's place in the
    // script.
    int n = 0;
    while (std::getline(in, line)) runLine(line, ++n);
}

// An error is reported and the script goes on with the next line; nothing here stops the run.
void ScriptRunner::runLine(const std::string& line, int lineNo) {
    auto words = splitWords(line);
    if (words.empty()) return;
    std::string err = exec(words);
    if (!err.empty()) {
        JsonWriter w;
        w.beginObject().key("error").value(err).key("line").value(lineNo).endObject();
        emit(w.str());
    }
}

// Phase 0 begins a touch, 1 moves it and 2 ends it. The callers check down_ before a move or an
// up, since the start and previous points mean something only after a phase 0.
void ScriptRunner::touch(int phase, float x, float y) {
    auto& d = engine::Director::instance();
    engine::Vec2 p{x, y};
    if (phase == 0) {
        touch_.start = touch_.previous = p;
        down_ = true;
    } else {
        // The old location must be saved before it is overwritten below. After "down 10 10" and
        // "move 20 10", previous is (10, 10) and location is (20, 10).
        touch_.previous = touch_.location;
    }
    touch_.location = p;
    // Without a view there is nothing to convert by, so the canvas point is used as it is.
    touch_.locationInView = d.getView() ? d.getView()->canvasToView(p) : p;
    d.queueTouch(phase, touch_);
    if (phase == 2) down_ = false;
}

// Returns "" on success or the error text. Built-in commands are tried first, then the added ones.
std::string ScriptRunner::exec(const std::vector<std::string>& w) {
    const std::string& c = w[0];
    // Checks for exactly n numbers after the command word and parses them into v, so the branches
    // can index v freely once it returns "".
    auto nums = [&](std::size_t n, std::vector<double>& v) -> std::string {
        if (w.size() != n + 1) return "'" + c + "' takes " + std::to_string(n) + " number(s)";
        v.resize(n);
        for (std::size_t i = 0; i < n; ++i)
            if (!number(w[i + 1], v[i])) return "'" + c + "': bad number '" + w[i + 1] + "'";
        return "";
    };
    std::vector<double> v;
    std::string err;
    if (c == "frames" || c == "wait") {
        if (!(err = nums(1, v)).empty()) return err;
        int frames = 0;
        if (!(err = frameCount(c, c == "frames" ? v[0] : v[0] * kFramesPerSecond, frames)).empty())
            return err;
        env_.stepFrames(frames);
        return "";
    }
    if (c == "down" || c == "move" || c == "up" || c == "tap") {
        if (!(err = nums(2, v)).empty()) return err;
        float x = static_cast<float>(v[0]), y = static_cast<float>(v[1]);
        if (c == "down") touch(0, x, y);
        if (c == "move") {
            if (!down_) return "'move' with no touch down";
            touch(1, x, y);
        }
        if (c == "up") {
            if (!down_) return "'up' with no touch down";
            touch(2, x, y);
        }
        if (c == "tap") {
            touch(0, x, y);
            // Both ends are queued before the single frame step below, so no frame runs between
            // them; a longer press needs down, frames and up.
            touch(2, x, y);
        }
        env_.stepFrames(1);
        return "";
    }
    if (c == "drag") {
        if (!(err = nums(5, v)).empty()) return err;
        int frames = 0;
        // Checked before the touch goes down, so a refused drag leaves no finger on the screen.
        if (!(err = frameCount(c, v[4] * kFramesPerSecond, frames)).empty()) return err;
        // A drag of 0 seconds still makes one move, and the division by frames below never divides
        // by zero.
        frames = std::max(1, frames);
        touch(0, static_cast<float>(v[0]), static_cast<float>(v[1]));
        env_.stepFrames(1);
        for (int i = 1; i <= frames; ++i) {
            // Runs from 1/frames to exactly 1, so the last move lands on the end point. "drag 0 0
            // 100 0 0.5" makes 30 moves, the first to x = 3.33, and steps 32 frames counting the
            // ones for the down and the up.
            double f = static_cast<double>(i) / frames;
            touch(1, static_cast<float>(v[0] + (v[2] - v[0]) * f),
                  static_cast<float>(v[1] + (v[3] - v[1]) * f));
            env_.stepFrames(1);
        }
        touch(2, static_cast<float>(v[2]), static_cast<float>(v[3]));
        env_.stepFrames(1);
        return "";
    }
    if (c == "key") {
        if (w.size() != 2 || w[1] != "back") return "'key' knows only 'key back'";
        // The key goes through the Director's input queue, as touches go through queueTouch, and
        // the frame is stepped once it is queued.
        engine::Director::instance().queueInput(
            [] { engine::Director::instance().getEventDispatcher().keyReleased(engine::KeyCode::Back); });
        env_.stepFrames(1);
        return "";
    }
    if (c == "background" || c == "foreground") {
        if (w.size() != 1) return "'" + c + "' takes no arguments";
        // With no application in the environment the command succeeds and does nothing. No frame
        // is stepped in either case.
        if (env_.app) {
            if (c == "background")
                env_.app->applicationDidEnterBackground();
            else
                env_.app->applicationWillEnterForeground();
        }
        return "";
    }
    if (c == "set") {
        if (w.size() != 3) return "'set' takes a name and a value";
        double val;
        if (!number(w[2], val)) return "'set': bad number '" + w[2] + "'";
        for (auto& sv : game::sharedValues())
            if (w[1] == sv.name) {
                // Tested before any cast, so a refused value leaves the variable untouched.
                if (!sv.accepts(val))
                    return "'set': " + w[1] + " takes " +
                           (sv.kind == game::SharedValue::Float ? "" : "whole ") + "values from " +
                           rangeEnd(sv, sv.min) + " to " + rangeEnd(sv, sv.max) + ", not " + w[2] +
                           " (unchanged)";
                // ptr is untyped, and kind alone says what it points to. A new kind needs a branch
                // here and in stateJson, or it would be silently skipped.
                if (sv.kind == game::SharedValue::Int) *static_cast<int*>(sv.ptr) = static_cast<int>(val);
                if (sv.kind == game::SharedValue::Unsigned)
                    *static_cast<unsigned*>(sv.ptr) = static_cast<unsigned>(val);
                if (sv.kind == game::SharedValue::Float)
                    *static_cast<float*>(sv.ptr) = static_cast<float>(val);
                return "";
            }
        return "'set': unknown game variable '" + w[1] + "'";
    }
    if (c == "goto") {
        if (w.size() != 2) return "'goto' takes a scene class";
        engine::Scene* s = engine::SceneRegistry::instance().create(w[1]);
        if (!s) return "'goto': unknown scene class '" + w[1] + "'";
        // No frame is stepped here, so a script that wants the new scene to run follows this with
        // frames or wait.
        engine::Director::instance().replaceScene(s);
        return "";
    }
    if (w.size() == 1) {
        // emit returns nothing; the comma makes the whole expression the empty string that means
        // success.
        if (c == "dump") return emit(dumpJson()), "";
        if (c == "state") return emit(stateJson()), "";
        if (c == "audio") return emit(audioJson()), "";
        if (c == "store") return emit(storeJson()), "";
    }
    // Looked up last, so an added command named like a built-in such as "tap" is never reached.
    // The four reports above given extra words also end here, and are unknown unless an added
    // command has that name.
    auto ext = extensions_.find(c);
    if (ext != extensions_.end()) return ext->second(w);
    return "unknown command '" + c + "'";
}

// With no running scene, "scene" and "root" are written as null and not left out, so a reader
// finds the same keys in every dump.
std::string ScriptRunner::dumpJson() const {
    auto& d = engine::Director::instance();
    JsonWriter w;
    w.beginObject().key("dump").beginObject();
    engine::Scene* s = d.getRunningScene();
    w.key("scene");
    if (s)
        w.value(s->sceneClass());
    else
        w.null();
    w.key("t").value(d.time());
    w.key("frame").value(static_cast<long long>(d.frame()));
    w.key("transition").value(d.isTransitioning());
    w.key("root");
    if (s)
        s->dump(w);
    else
        w.null();
    w.endObject().endObject();
    return w.str();
}

std::string ScriptRunner::stateJson() const {
    JsonWriter w;
    w.beginObject().key("state").beginObject();
    for (auto& sv : game::sharedValues()) {
        w.key(sv.name);
        if (sv.kind == game::SharedValue::Int) w.value(*static_cast<int*>(sv.ptr));
        if (sv.kind == game::SharedValue::Unsigned) w.value(*static_cast<unsigned*>(sv.ptr));
        // Widened to double for the writer, so a value such as 0.1 carries the float's own
        // rounding.
        if (sv.kind == game::SharedValue::Float) w.value(static_cast<double>(*static_cast<float*>(sv.ptr)));
    }
    w.endObject().endObject();
    return w.str();
}

std::string ScriptRunner::audioJson() {
    JsonWriter w;
    // Read before take() below, so the count belongs to the calls about to be listed. With no
    // recorder the list is empty and the count 0.
    const std::size_t dropped = env_.audio ? env_.audio->dropped() : 0;
    w.beginObject().key("audio").beginArray();
    if (env_.audio)
        for (auto& call : env_.audio->take()) {
            w.beginObject();
            w.key("t").value(call.t);
            w.key("op").value(call.op);
            w.key("file").value(call.file);
            w.key("loop").value(call.loop);
            w.key("id").value(call.id);
            w.key("volume").value(static_cast<double>(call.volume));
            w.endObject();
        }
    w.endArray();
    // the oldest calls of a long stretch nobody asked about are not kept
    if (dropped > 0) w.key("dropped").value(static_cast<long long>(dropped));
    w.endObject();
    return w.str();
}

std::string ScriptRunner::storeJson() const {
    JsonWriter w;
    w.beginObject().key("store").beginObject();
    // Values are passed through raw and not value, so each stored entry has to be JSON text
    // already or the whole line would not parse.
    for (auto& [k, v] : engine::Director::instance().store().entries()) w.key(k).raw(v);
    w.endObject().endObject();
    return w.str();
}

}  // namespace programs
