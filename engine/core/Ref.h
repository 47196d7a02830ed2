// Intrusive reference counting for engine objects (nodes, scenes). An object made by create() starts
// with one reference held by the autorelease pool, which lets go of it at the end of the frame unless
// something (a parent, the director) retained it. So removal during any callback is safe: a removed node
// lives until the frame ends.
#pragma once
#include <new>
#include <utility>
#include <vector>

#include "engine/core/Pool.h"

namespace engine {

// Pooled (engine/core/Pool.h): scenes make and drop nodes by the thousand.
class Ref : public Pooled {
public:
    Ref() = default;
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;
    virtual ~Ref() = default;
    void retain() { ++refs_; }
    void release();
    // Hands one reference to the autorelease pool.
    Ref* autorelease();
    int referenceCount() const { return refs_; }

private:
    int refs_ = 1;
};

// Objects whose release is due at the end of the current frame. The one pool lasts as long as the process.
class AutoreleasePool {
public:
    static AutoreleasePool& instance();
    void add(Ref* r) { pending_.push_back(r); }
    // Releases everything added so far (and whatever those releases add in turn).
    void drain();
    bool contains(const Ref* r) const;

private:
    // Both keep their room between frames, so a frame that lets go of many objects allocates nothing.
    std::vector<Ref*> pending_, spare_;
};

// Makes an object with `new` in the autorelease pool, returning null when construction or init() fails.
template <class T, class... Args>
T* makeAutoreleased(Args&&... args) {
    T* obj = new (std::nothrow) T(std::forward<Args>(args)...);
    if (!obj) return nullptr;
    obj->autorelease();
    return obj;
}

}  // namespace engine
