// A small JSON writer for the simulator's output and the scene dump. Writing only.
#pragma once
#include <string>
#include <vector>

namespace engine {

class JsonWriter {
public:
    JsonWriter& beginObject();
    JsonWriter& endObject();
    JsonWriter& beginArray();
    JsonWriter& endArray();
    JsonWriter& key(const std::string& k);
    JsonWriter& value(const std::string& s);
    JsonWriter& value(const char* s);
    JsonWriter& value(double d);
    JsonWriter& value(int i);
    JsonWriter& value(unsigned i);
    JsonWriter& value(long long i);
    JsonWriter& value(bool b);
    JsonWriter& null();
    // Inserts already-formatted JSON as one value.
    JsonWriter& raw(const std::string& json);
    const std::string& str() const { return out_; }
    static std::string escape(const std::string& s);

private:
    void separate();
    std::string out_;
    std::vector<bool> first_;
    bool afterKey_ = false;
};

}  // namespace engine
