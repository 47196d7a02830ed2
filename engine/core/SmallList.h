// SmallList: a list of plain values (pointers) that keeps its first few in place and moves to a pooled
// block only when it grows past them. A node's actions or timers are mostly one or two: kept in place,
// finding, adding and dropping them touches no other memory.
#pragma once
#include <algorithm>
#include <cstddef>
#include <type_traits>
#include <vector>

#include "engine/core/Pool.h"

namespace engine {

template <class T, std::size_t N = 2>
class SmallList {
    static_assert(std::is_trivially_copyable_v<T>);

  public:
    T* begin() { return spilled() ? more_.data() : here_; }
    T* end() { return begin() + size(); }
    const T* begin() const { return spilled() ? more_.data() : here_; }
    const T* end() const { return begin() + size(); }
    std::size_t size() const { return spilled() ? more_.size() : count_; }
    bool empty() const { return size() == 0; }
    T& operator[](std::size_t i) { return begin()[i]; }
    void push_back(T v) {
        if (!spilled()) {
            if (count_ < N) {
                here_[count_++] = v;
                return;
            }
            more_.assign(here_, here_ + count_);
            count_ = 0;
        }
        more_.push_back(v);
    }
    // Removes every element equal to v, keeping the order of the rest.
    void erase(T v) {
        if (spilled()) {
            std::erase(more_, v);
            return;
        }
        count_ = static_cast<std::size_t>(std::remove(here_, here_ + count_, v) - here_);
    }
    void clear() {
        more_.clear();
        count_ = 0;
    }

  private:
    // Spilled: all the elements are in more_ (which, emptied, hands back to the places here).
    bool spilled() const { return !more_.empty(); }
    T here_[N] = {};
    std::size_t count_ = 0;
    std::vector<T, PoolAllocator<T>> more_;
};

}  // namespace engine
