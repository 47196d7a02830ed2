/*
 * Looks up integers and booleans in two separate maps, giving the caller's fallback for an absent
 * key without storing it.
 */
#include "engine/store/Store.h"

namespace engine {

int MemoryStore::getIntegerForKey(const std::string& key, int fallback) const {
    auto it = ints_.find(key);
    return it == ints_.end() ? fallback : it->second;
}

bool MemoryStore::getBoolForKey(const std::string& key, bool fallback) const {
    auto it = bools_.find(key);
    return it == bools_.end() ? fallback : it->second;
}

std::map<std::string, std::string> MemoryStore::entries() const {
    std::map<std::string, std::string> out;
    for (auto& [k, v] : ints_) out[k] = std::to_string(v);
    // Written second, so a key held in both maps shows its boolean.
    for (auto& [k, v] : bools_) out[k] = v ? "true" : "false";
    return out;
}

}  // namespace engine
