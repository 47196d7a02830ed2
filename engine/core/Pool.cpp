#include "engine/core/Pool.h"

#include <cstdint>

namespace engine::pool {

#if defined(__SANITIZE_ADDRESS__)
#define STITCHLOFT_POOL_OFF 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define STITCHLOFT_POOL_OFF 1
#endif
#endif

namespace {

// Classes: 16-byte steps up to 64 bytes, then whole cache lines (so a node's front starts a line).
constexpr std::size_t kSmallStep = 16, kSmallTop = 64, kLine = 64;
constexpr std::size_t kClasses = kSmallTop / kSmallStep + (kLargest - kSmallTop) / kLine;
constexpr std::size_t kBlock = 64 * 1024;

constexpr std::size_t classOf(std::size_t size) {
    if (size <= kSmallTop) return size ? (size - 1) / kSmallStep : 0;
    return kSmallTop / kSmallStep + (size - kSmallTop - 1) / kLine;
}
constexpr std::size_t sizeOfClass(std::size_t c) {
    return c < kSmallTop / kSmallStep ? (c + 1) * kSmallStep : kSmallTop + (c - kSmallTop / kSmallStep + 1) * kLine;
}

struct FreeObject {
    FreeObject* next;
};

struct Pools {
    FreeObject* free[kClasses];
    // The unused rest of each class's current block.
    char* next[kClasses];
    char* end[kClasses];
};

// Trivially destructible: blocks live until the process ends (a thread's blocks stay with the objects
// still in them).
__attribute__((tls_model("initial-exec"))) thread_local Pools tPools;

void* refill(Pools& p, std::size_t c) {
    const std::size_t size = sizeOfClass(c);
    if (p.next[c] + size > p.end[c]) {
        // The block's leftover (less than one object) is simply not used.
        auto* block = static_cast<char*>(::operator new(kBlock, std::align_val_t{kLine}));
        p.next[c] = block;
        p.end[c] = block + kBlock / size * size;
    }
    void* out = p.next[c];
    p.next[c] += size;
    return out;
}

}  // namespace

void* allocate(std::size_t size) {
#ifdef STITCHLOFT_POOL_OFF
    return ::operator new(size);
#else
    if (size > kLargest) return ::operator new(size);
    Pools& p = tPools;
    const std::size_t c = classOf(size);
    if (FreeObject* f = p.free[c]) {
        p.free[c] = f->next;
        return f;
    }
    return refill(p, c);
#endif
}

void deallocate(void* ptr, std::size_t size) noexcept {
    if (!ptr) return;
#ifdef STITCHLOFT_POOL_OFF
    ::operator delete(ptr);
#else
    if (size > kLargest) {
        ::operator delete(ptr);
        return;
    }
    Pools& p = tPools;
    const std::size_t c = classOf(size);
    auto* f = static_cast<FreeObject*>(ptr);
    f->next = p.free[c];
    p.free[c] = f;
#endif
}

}  // namespace engine::pool
