#include "engine/core/Ref.h"

#include <algorithm>

namespace engine {

void Ref::release() {
    if (--refs_ == 0) delete this;
}

Ref* Ref::autorelease() {
    AutoreleasePool::instance().add(this);
    return this;
}

AutoreleasePool& AutoreleasePool::instance() {
    // Never destroyed, like the pools' blocks: a program may end between frames (a script whose last line
    // changes the scene) with objects still listed here, and they stay held to the end rather than being
    // dropped unreleased when the list goes; a static's destructor may still hand one over.
    static AutoreleasePool* pool = new AutoreleasePool;
    return *pool;
}

void AutoreleasePool::drain() {
    while (!pending_.empty()) {
        // The batch takes the pending list, and pending takes the spare room (a drain inside a release
        // finds no spare and works with fresh lists).
        std::vector<Ref*> batch = std::move(spare_);
        batch.clear();
        batch.swap(pending_);
        // Many objects let go at once lie anywhere in memory: fetch a few ahead.
        for (std::size_t i = 0, n = batch.size(); i < n; ++i) {
            // (Its first four lines: a destructor reads the whole of most objects.)
            if (i + 8 < n) {
                const char* p = reinterpret_cast<const char*>(batch[i + 8]);
                for (int line = 0; line < 4; ++line) __builtin_prefetch(p + 64 * line);
            }
            batch[i]->release();
        }
        batch.clear();
        spare_ = std::move(batch);
    }
}

bool AutoreleasePool::contains(const Ref* r) const {
    return std::find(pending_.begin(), pending_.end(), r) != pending_.end();
}

}  // namespace engine
