// Pooled storage for the engine's many small objects (nodes, actions, timers, listeners and the records
// the services keep for them). Each size class keeps its objects in large blocks with a bit per place,
// and a new object takes the lowest free place: objects made one after another (a scene's nodes as it
// builds them) lie together in address order however the ones before them were freed, and freeing
// never walks the heap, so a burst of removals costs no more per object at 100,000 objects than at
// 1,000. Blocks are kept for reuse, never handed back. Each thread has its own pools; an object freed on
// another thread than made it goes back to its own thread's pools.
// Sanitizer builds use the ordinary heap, so use after free is still caught.
#pragma once
#include <cstddef>
#include <new>

namespace engine {

namespace pool {
// Objects up to this size are pooled; larger ones come from the ordinary heap.
inline constexpr std::size_t kLargest = 1024;
void* allocate(std::size_t size);
void deallocate(void* p, std::size_t size) noexcept;
// False in sanitizer builds (everything comes from the ordinary heap).
bool enabled();
}  // namespace pool

// A base that makes a class (and its subclasses) pooled. The class must be deleted through its own
// type or a virtual destructor, so the size handed back is the size made.
struct Pooled {
    static void* operator new(std::size_t size) { return pool::allocate(size); }
    static void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
        try {
            return pool::allocate(size);
        } catch (...) {
            return nullptr;
        }
    }
    static void operator delete(void* p, std::size_t size) noexcept { pool::deallocate(p, size); }
    static void operator delete(void* p, std::size_t size, const std::nothrow_t&) noexcept {
        pool::deallocate(p, size);
    }
};

// The standard allocator interface over the pools (for shared objects, hash nodes and small lists).
template <class T>
struct PoolAllocator {
    using value_type = T;
    PoolAllocator() noexcept = default;
    template <class U>
    PoolAllocator(const PoolAllocator<U>&) noexcept {}
    T* allocate(std::size_t n) { return static_cast<T*>(pool::allocate(n * sizeof(T))); }
    void deallocate(T* p, std::size_t n) noexcept { pool::deallocate(p, n * sizeof(T)); }
    template <class U>
    bool operator==(const PoolAllocator<U>&) const noexcept {
        return true;
    }
};

}  // namespace engine
