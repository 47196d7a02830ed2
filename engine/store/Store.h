// The key-value store: integers and booleans with an explicit save.
#pragma once
#include <map>
#include <string>

namespace engine {

class KeyValueStore {
public:
    virtual ~KeyValueStore() = default;
    virtual int getIntegerForKey(const std::string& key, int fallback = 0) const = 0;
    virtual void setIntegerForKey(const std::string& key, int value) = 0;
    virtual bool getBoolForKey(const std::string& key, bool fallback = false) const = 0;
    virtual void setBoolForKey(const std::string& key, bool value) = 0;
    // Writes what is held; false (and a log line) when it could not be saved.
    virtual bool flush() = 0;
    // Every key and its value as text ("true"/"false" for booleans), for the simulator's store command.
    virtual std::map<std::string, std::string> entries() const = 0;
};

// Held in memory only; counts its saves.
class MemoryStore : public KeyValueStore {
public:
    int getIntegerForKey(const std::string& key, int fallback = 0) const override;
    void setIntegerForKey(const std::string& key, int value) override { ints_[key] = value; }
    bool getBoolForKey(const std::string& key, bool fallback = false) const override;
    void setBoolForKey(const std::string& key, bool value) override { bools_[key] = value; }
    bool flush() override {
        ++saves;
        return true;
    }
    std::map<std::string, std::string> entries() const override;
    int saves = 0;

protected:
    std::map<std::string, int> ints_;
    std::map<std::string, bool> bools_;
};

}  // namespace engine
