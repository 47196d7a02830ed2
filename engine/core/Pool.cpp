#include "engine/core/Pool.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>

namespace engine::pool {

#if defined(__SANITIZE_ADDRESS__)
#define STITCHLOFT_POOL_OFF 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define STITCHLOFT_POOL_OFF 1
#endif
#endif

#ifndef STITCHLOFT_POOL_OFF
namespace {

// Classes: 16-byte steps up to 64 bytes, then whole cache lines (so a node's front starts a line).
constexpr std::size_t kSmallStep = 16, kSmallTop = 64, kLine = 64;
constexpr std::size_t kClasses = kSmallTop / kSmallStep + (kLargest - kSmallTop) / kLine;
// Blocks are aligned to their size, so an object finds its block from its address alone.
constexpr std::size_t kBlock = 64 * 1024;

constexpr std::size_t classOf(std::size_t size) {
    if (size <= kSmallTop) return size ? (size - 1) / kSmallStep : 0;
    return kSmallTop / kSmallStep + (size - kSmallTop - 1) / kLine;
}
constexpr std::size_t sizeOfClass(std::size_t c) {
    return c < kSmallTop / kSmallStep ? (c + 1) * kSmallStep : kSmallTop + (c - kSmallTop / kSmallStep + 1) * kLine;
}

struct Pools;
struct FreeObject {
    FreeObject* next;
};

// A block of one class's objects: a header with one bit per place (set: free), then the places. A new
// object takes the lowest free place of the lowest block that has one, so however objects were freed,
// objects made one after another lie in address order (a tree built again walks memory forwards).
struct Block {
    Pools* owner;
    std::uint32_t cls, index;      // its class, and its place in the class's list of blocks
    std::uint32_t size, capacity;  // object size, places
    std::uint32_t freeCount;
    std::uint32_t firstWord;       // no free place in the words before it
    char* objects;
    std::uint64_t bits[1];         // (as many words as the places need)
};

struct Class {
    Block** blocks;
    std::uint32_t count, room;
    std::uint32_t firstFree;  // no free place in the blocks before it
};

// Trivially destructible: blocks live until the process ends (objects may be freed after a thread's
// pools would have been destroyed, as statics are).
struct Pools {
    Class cls[kClasses];
    // Objects freed by other threads, taken back at the owner's next refill.
    std::atomic<FreeObject*> remote;
};

// Each thread's pools are made at its first object and never freed, so an object outliving its thread
// can still be handed back.
#if defined(__EMSCRIPTEN__)
thread_local Pools* tPools = nullptr;
#else
// (Initial-exec: the engine is linked into the program, so this is a plain offset from the thread.)
__attribute__((tls_model("initial-exec"))) thread_local Pools* tPools = nullptr;
#endif

Pools& myPools() {
    if (!tPools) {
        tPools = static_cast<Pools*>(::operator new(sizeof(Pools)));
        std::memset(static_cast<void*>(tPools), 0, sizeof(Pools));
        new (&tPools->remote) std::atomic<FreeObject*>(nullptr);
    }
    return *tPools;
}

Block* blockOf(const void* p) {
    return reinterpret_cast<Block*>(reinterpret_cast<std::uintptr_t>(p) & ~(std::uintptr_t{kBlock} - 1));
}

void freeHere(Pools& pools, Block* b, void* p) {
    const std::size_t idx = static_cast<std::size_t>(static_cast<char*>(p) - b->objects) / b->size;
    const std::uint32_t word = static_cast<std::uint32_t>(idx / 64);
    b->bits[word] |= std::uint64_t{1} << (idx % 64);
    ++b->freeCount;
    if (word < b->firstWord) b->firstWord = word;
    Class& k = pools.cls[b->cls];
    if (b->index < k.firstFree) k.firstFree = b->index;
}

// Takes back what other threads freed; true when there was any.
bool takeRemote(Pools& pools) {
    FreeObject* f = pools.remote.exchange(nullptr, std::memory_order_acquire);
    if (!f) return false;
    while (f) {
        FreeObject* next = f->next;
        freeHere(pools, blockOf(f), f);
        f = next;
    }
    return true;
}

Block* newBlock(Pools& pools, std::size_t c) {
    Class& k = pools.cls[c];
    const std::size_t size = sizeOfClass(c);
    const std::size_t most = kBlock / size;
    const std::size_t words = (most + 63) / 64;
    const std::size_t header = (offsetof(Block, bits) + words * 8 + kLine - 1) / kLine * kLine;
    const std::size_t capacity = (kBlock - header) / size;
    auto* b = static_cast<Block*>(::operator new(kBlock, std::align_val_t{kBlock}));
    b->owner = &pools;
    b->cls = static_cast<std::uint32_t>(c);
    b->size = static_cast<std::uint32_t>(size);
    b->capacity = static_cast<std::uint32_t>(capacity);
    b->freeCount = b->capacity;
    b->firstWord = 0;
    b->objects = reinterpret_cast<char*>(b) + header;
    for (std::size_t w = 0; w < words; ++w) {
        const std::size_t from = w * 64;
        const std::size_t n = capacity > from ? std::min<std::size_t>(64, capacity - from) : 0;
        b->bits[w] = n == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << n) - 1;
    }
    if (k.count == k.room) {
        const std::uint32_t room = k.room ? k.room * 2 : 16;
        auto** grown = static_cast<Block**>(::operator new(room * sizeof(Block*)));
        if (k.count) std::memcpy(grown, k.blocks, k.count * sizeof(Block*));
        ::operator delete(k.blocks);
        k.blocks = grown;
        k.room = room;
    }
    b->index = k.count;
    k.blocks[k.count++] = b;
    return b;
}

void* take(Block* b) {
    std::uint32_t w = b->firstWord;
    while (b->bits[w] == 0) ++w;
    b->firstWord = w;
    const unsigned bit = static_cast<unsigned>(__builtin_ctzll(b->bits[w]));
    b->bits[w] &= b->bits[w] - 1;
    --b->freeCount;
    return b->objects + (std::size_t{w} * 64 + bit) * b->size;
}

}  // namespace
#endif

bool enabled() {
#ifdef STITCHLOFT_POOL_OFF
    return false;
#else
    return true;
#endif
}

void* allocate(std::size_t size) {
#ifdef STITCHLOFT_POOL_OFF
    return ::operator new(size);
#else
    if (size > kLargest) return ::operator new(size);
    Pools& pools = myPools();
    const std::size_t c = classOf(size);
    Class& k = pools.cls[c];
    if (pools.remote.load(std::memory_order_relaxed)) takeRemote(pools);
    for (;;) {
        while (k.firstFree < k.count) {
            Block* b = k.blocks[k.firstFree];
            if (b->freeCount) return take(b);
            ++k.firstFree;
        }
        if (!takeRemote(pools)) return take(newBlock(pools, c));
    }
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
    Block* b = blockOf(ptr);
    if (b->owner == tPools) {
        Pools& pools = *tPools;
        freeHere(pools, b, ptr);
        return;
    }
    // Made on another thread: hand it back to that thread's pools.
    auto* f = static_cast<FreeObject*>(ptr);
    std::atomic<FreeObject*>& list = b->owner->remote;
    f->next = list.load(std::memory_order_relaxed);
    while (!list.compare_exchange_weak(f->next, f, std::memory_order_release, std::memory_order_relaxed)) {
    }
#endif
}

}  // namespace engine::pool
