// Timers bound to nodes: one-shot and repeating calls with an interval, and the per-frame update call.
// Keyed per node: scheduling a key that is pending replaces it (restarting from now). Calls registered
// during frame F first count time in frame F + 1, so "after d seconds" is measured from the moment of
// scheduling. Removal during a call (even of the call itself) is safe.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Pool.h"
#include "engine/core/SmallList.h"
#include "engine/scene/NodeTable.h"

namespace engine {

class Node;

class Scheduler {
public:
    using Callback = std::function<void(float)>;
    // repeat: extra runs after the first (-1 forever); delay < 0 means one interval.
    void schedule(Node* target, Callback cb, float interval, int repeat, float delay, const std::string& key);
    void unschedule(Node* target, const std::string& key);
    void unscheduleAll(Node* target);
    bool isScheduled(const Node* target, const std::string& key) const;
    void scheduleUpdate(Node* target);
    // For removals: starts fetching the node's record, then (a second call) what it lists.
    void prefetch(const Node* target) const;
    void prefetchItems(const Node* target) const;
    void unscheduleUpdate(Node* target);
    // Per-frame calls first, then timers.
    void update(float dt);
    std::size_t timerCount() const { return timers_.size() - removedTimers_; }
    // Closes up the ended timers and per-frame calls now (not during update, which closes up after
    // itself). The director does it each frame once the frame's released nodes are gone, in the
    // background too.
    void closeUp();
    // Timers and per-frame calls in the lists, ended ones not yet closed up included.
    std::size_t listed() const { return timers_.size() + updaters_.size(); }

  private:
    struct Timer {
        Node* target;
        std::string key;
        Callback cb;
        double interval, nextFire, elapsed = 0;
        int repeat, fired = 0;
        // The frame it was scheduled in (low bits: it waits one frame at most), so a timer with its
        // shared count fits two cache lines.
        std::uint32_t addedFrame;
        bool removed = false;
    };
    struct Updater : Pooled {
        Updater(Node* t, unsigned long long f) : target(t), addedFrame(f) {}
        Node* target;
        unsigned long long addedFrame;
        bool removed = false;
    };
    // What a node has pending, found in constant time.
    struct NodeCalls {
        Node* node = nullptr;
        // Few per node: found by key in one small block (a hash table costs a removal two more blocks).
        SmallList<Timer*> timers;
        Timer* find(const std::string& key) const {
            for (Timer* t : timers)
                if (t->key == key) return t;
            return nullptr;
        }
        Updater* updater = nullptr;
    };
    NodeCalls* calls(const Node* target);
    void markRemoved(Timer& t);
    void markRemoved(Updater& u);
    void retire(Timer* t);
    // Both lists keep the order calls were scheduled in (the order they run); a call that ends is only
    // marked, and the marked ones are closed up after the frame's calls or once they are half the list.
    std::vector<std::shared_ptr<Timer>> timers_;
    std::vector<std::unique_ptr<Updater>> updaters_;
    std::size_t removedTimers_ = 0, removedUpdaters_ = 0;
    NodeTable<NodeCalls> byNode_;
    bool stepping_ = false;
};

}  // namespace engine
