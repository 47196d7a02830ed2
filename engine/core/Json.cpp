/*
 * Builds JSON text by appending to one string, with separate() called before each value, key and
 * opening bracket to decide whether a comma is due. first_ holds one flag per open container, and
 * afterKey_ marks a key still waiting for its value. Callers must pair each begin with its end and
 * follow each key with one value.
 */
#include "engine/core/Json.h"

#include <cmath>
#include <cstdio>

namespace engine {

// A value after a key gets no comma; elsewhere one is written unless the container is still empty.
// At top level first_ is empty, so nothing is written.
void JsonWriter::separate() {
    if (afterKey_) {
        afterKey_ = false;
        return;
    }
    if (!first_.empty()) {
        if (!first_.back()) out_ += ',';
        first_.back() = false;
    }
}

JsonWriter& JsonWriter::beginObject() {
    separate();
    out_ += '{';
    first_.push_back(true);
    return *this;
}
JsonWriter& JsonWriter::endObject() {
    out_ += '}';
    // Needs a matching begin: popping an empty vector is undefined.
    first_.pop_back();
    return *this;
}
JsonWriter& JsonWriter::beginArray() {
    separate();
    out_ += '[';
    first_.push_back(true);
    return *this;
}
JsonWriter& JsonWriter::endArray() {
    out_ += ']';
    first_.pop_back();
    return *this;
}
JsonWriter& JsonWriter::key(const std::string& k) {
    separate();
    out_ += escape(k);
    out_ += ':';
    afterKey_ = true;
    return *this;
}
JsonWriter& JsonWriter::value(const std::string& s) {
    separate();
    out_ += escape(s);
    return *this;
}
// The explicit std::string picks the string overload; passing s itself would call this one again.
JsonWriter& JsonWriter::value(const char* s) { return s ? value(std::string(s)) : null(); }
JsonWriter& JsonWriter::value(double d) {
    separate();
    // JSON has no spelling for NaN or infinity.
    if (!std::isfinite(d)) {
        out_ += "null";
        return *this;
    }
    // Round to 4 decimals so float noise does not show; integers print without a point.
    double r = std::round(d * 10000.0) / 10000.0;
    if (r == 0) r = 0;  // no "-0"
    char buf[64];
    if (r == std::floor(r) && std::fabs(r) < 1e15)
        std::snprintf(buf, sizeof buf, "%.0f", r);
    else
        std::snprintf(buf, sizeof buf, "%.4f", r);
    std::string s(buf);
    // 2.5 arrives as "2.5000" and leaves as "2.5". Looking for a point first keeps 100 from losing
    // its zeros.
    if (s.find('.') != std::string::npos) {
        while (s.back() == '0') s.pop_back();
        // 1e15 takes the "%.4f" branch, and trimming its zeros leaves a bare point at the end.
        if (s.back() == '.') s.pop_back();
    }
    out_ += s;
    return *this;
}
JsonWriter& JsonWriter::value(int i) { return value(static_cast<long long>(i)); }
// Widening to long long keeps values above the int range positive.
JsonWriter& JsonWriter::value(unsigned i) { return value(static_cast<long long>(i)); }
JsonWriter& JsonWriter::value(long long i) {
    separate();
    out_ += std::to_string(i);
    return *this;
}
JsonWriter& JsonWriter::value(bool b) {
    separate();
    out_ += b ? "true" : "false";
    return *this;
}
JsonWriter& JsonWriter::null() {
    separate();
    out_ += "null";
    return *this;
}
JsonWriter& JsonWriter::raw(const std::string& json) {
    separate();
    out_ += json;
    return *this;
}

std::string JsonWriter::escape(const std::string& s) {
    std::string o = "\"";
    // Read as unsigned, UTF-8 bytes from 0x80 up are copied unchanged; as negative chars they
    // would pass the test for control characters.
    for (unsigned char c : s) {
        switch (c) {
            case '"': o += "\\\""; break;
            case '\\': o += "\\\\"; break;
            case '\n': o += "\\n"; break;
            case '\t': o += "\\t"; break;
            case '\r': o += "\\r"; break;
            default:
                if (c < 0x20) {
                    char buf[8];
                    std::snprintf(buf, sizeof buf, "\\u%04x", c);
                    o += buf;
                } else {
                    o += static_cast<char>(c);
                }
        }
    }
    o += '"';
    return o;
}

}  // namespace engine
