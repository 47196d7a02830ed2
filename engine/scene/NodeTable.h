// NodeTable: what a service keeps for each node (its actions, timers or listeners), found from a slot
// number the node itself carries, so finding, adding and dropping a node's record never searches or
// hashes. A slot is only trusted when its record names the same node, so a node keeps working with a
// new table (after the director's reset) and a record's slot is reused once dropped.
#pragma once
#include <cstdint>
#include <vector>

namespace engine {

class Node;

inline constexpr std::uint32_t kNoSlot = UINT32_MAX;

// Record: default-constructible, with a `Node* node` member (null in a free slot).
template <class Record>
class NodeTable {
  public:
    Record* find(const Node* n, std::uint32_t slot) {
        return slot < records_.size() && records_[slot].node == n && n ? &records_[slot] : nullptr;
    }
    const Record* find(const Node* n, std::uint32_t slot) const {
        return slot < records_.size() && records_[slot].node == n && n ? &records_[slot] : nullptr;
    }
    // Starts fetching the record at `slot` (removals ask all their services first, so the fetches overlap).
    void prefetch(std::uint32_t slot) const {
        if (slot < records_.size()) __builtin_prefetch(&records_[slot]);
    }
    // The node's record, made when it has none (which may move the others: hold no references across).
    Record& add(Node* n, std::uint32_t& slot) {
        if (Record* r = find(n, slot)) return *r;
        if (free_.empty()) {
            slot = static_cast<std::uint32_t>(records_.size());
            records_.emplace_back();
            // Room for every slot to come free, so dropping never allocates.
            if (free_.capacity() < records_.capacity()) free_.reserve(records_.capacity());
        } else {
            slot = free_.back();
            free_.pop_back();
        }
        records_[slot].node = n;
        return records_[slot];
    }
    void drop(std::uint32_t slot) {
        records_[slot] = Record{};
        free_.push_back(slot);
    }
    template <class F>
    void forEach(F&& f) {
        for (Record& r : records_)
            if (r.node) f(r);
    }
    void clear() {
        records_.clear();
        free_.clear();
    }

  private:
    std::vector<Record> records_;
    std::vector<std::uint32_t> free_;
};

}  // namespace engine
