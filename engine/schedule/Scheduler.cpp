/*
 * Runs per-frame updates and keyed timers for nodes. Two vectors own the records and keep the
 * running order, while byNode_ holds plain pointers to them, grouped by node. Ending a call takes
 * it out of the node's record at once but only marks it in its vector. closeUp erases the marked
 * entries and does nothing while update is stepping, so indexes stay valid when callbacks schedule
 * or unschedule.
 */
#include "engine/schedule/Scheduler.h"

#include <algorithm>

#include "engine/scene/Director.h"
#include "engine/scene/Node.h"

namespace engine {

namespace {
constexpr double kEpsilon = 1e-6;
}

Scheduler::NodeCalls* Scheduler::calls(const Node* target) {
    return target ? byNode_.find(target, target->timerSlot_) : nullptr;
}

void Scheduler::schedule(Node* target, Callback cb, float interval, int repeat, float delay,
                         const std::string& key) {
    unschedule(target, key);
    auto t = std::allocate_shared<Timer>(PoolAllocator<Timer>());
    t->target = target;
    t->key = key;
    t->cb = std::move(cb);
    t->interval = std::max(0.0f, interval);
    t->repeat = repeat;
    t->nextFire = delay >= 0 ? delay : t->interval;
    t->addedFrame = static_cast<std::uint32_t>(Director::instance().frame());
    target->hooked_ = true;
    byNode_.add(target, target->timerSlot_).timers.push_back(t.get());
    timers_.push_back(std::move(t));
}

// An ended timer or per-frame call waits in its list until the list is closed up; it lets go of its node
// and its callback at once, since the node may be freed right after (its removal ends its calls).
void Scheduler::markRemoved(Timer& t) {
    t.removed = true;
    t.target = nullptr;
    t.cb = nullptr;
    ++removedTimers_;
}
void Scheduler::markRemoved(Updater& u) {
    u.removed = true;
    u.target = nullptr;
    ++removedUpdaters_;
}

void Scheduler::retire(Timer* t) {
    if (t->removed) return;
    // Read before markRemoved clears it, since the node's record is still needed to unlink the
    // timer.
    Node* target = t->target;
    markRemoved(*t);
    NodeCalls* own = calls(target);
    if (!own) return;
    own->timers.erase(t);
    if (own->timers.empty() && !own->updater) byNode_.drop(target->timerSlot_);
}

void Scheduler::closeUp() {
    if (stepping_) return;
    if (removedTimers_) std::erase_if(timers_, [](auto& t) { return t->removed; });
    if (removedUpdaters_) std::erase_if(updaters_, [](auto& u) { return u->removed; });
    removedTimers_ = removedUpdaters_ = 0;
}

void Scheduler::unschedule(Node* target, const std::string& key) {
    NodeCalls* own = calls(target);
    if (!own) return;
    Timer* t = own->find(key);
    if (!t) return;
    retire(t);
    // Erasing walks the whole vector, so it waits until ended timers are both many and over half:
    // 40 of 70 closes up, 40 of 100 does not.
    if (removedTimers_ > 32 && removedTimers_ * 2 > timers_.size()) closeUp();
}

void Scheduler::unscheduleAll(Node* target) {
    NodeCalls* own = calls(target);
    if (!own) return;
    // Marks directly instead of calling retire, which would erase from the list being walked; the
    // whole record is dropped afterwards.
    for (Timer* t : own->timers) markRemoved(*t);
    if (own->updater) markRemoved(*own->updater);
    byNode_.drop(target->timerSlot_);
    if ((removedTimers_ > 32 && removedTimers_ * 2 > timers_.size()) ||
        (removedUpdaters_ > 32 && removedUpdaters_ * 2 > updaters_.size()))
        closeUp();
}

bool Scheduler::isScheduled(const Node* target, const std::string& key) const {
    const NodeCalls* own = target ? byNode_.find(target, target->timerSlot_) : nullptr;
    return own && own->find(key);
}

void Scheduler::prefetch(const Node* target) const { byNode_.prefetch(target->timerSlot_); }

void Scheduler::prefetchItems(const Node* target) const {
    if (const NodeCalls* own = byNode_.find(target, target->timerSlot_))
        for (Timer* t : own->timers) __builtin_prefetch(t);
}

void Scheduler::scheduleUpdate(Node* target) {
    NodeCalls& own = byNode_.add(target, target->timerSlot_);
    if (own.updater) return;
    target->hooked_ = true;
    updaters_.push_back(std::make_unique<Updater>(target, Director::instance().frame()));
    own.updater = updaters_.back().get();
}

void Scheduler::unscheduleUpdate(Node* target) {
    NodeCalls* own = calls(target);
    if (!own || !own->updater) return;
    markRemoved(*own->updater);
    own->updater = nullptr;
    if (own->timers.empty()) byNode_.drop(target->timerSlot_);
    if (removedUpdaters_ > 32 && removedUpdaters_ * 2 > updaters_.size()) closeUp();
}

void Scheduler::update(float dt) {
    const auto frame = Director::instance().frame();
    stepping_ = true;
    // The count is fixed before the loop, so updaters added by these calls are not reached. A
    // removed updater has a null target, so `removed` must be tested first.
    for (std::size_t i = 0, n = updaters_.size(); i < n; ++i) {
        Updater* u = updaters_[i].get();
        if (u->removed || u->addedFrame >= frame || !u->target->isRunning()) continue;
        Node* target = u->target;
        target->retain();
        target->update(dt);
        target->release();
    }
    for (std::size_t i = 0, n = timers_.size(); i < n; ++i) {
        // Holds its own share, because a callback that schedules can reallocate timers_.
        std::shared_ptr<Timer> t = timers_[i];
        if (t->removed || t->addedFrame == static_cast<std::uint32_t>(frame) || !t->target->isRunning()) continue;
        t->elapsed += dt;
        // Catches up after a long frame: interval 0.1 and dt 0.35 give three runs, each passed
        // 0.1. kEpsilon keeps rounding in the summed time from delaying a due run by a frame.
        while (!t->removed && t->elapsed + kEpsilon >= t->nextFire) {
            ++t->fired;
            bool last = t->repeat >= 0 && t->fired > t->repeat;
            Node* target = t->target;
            // Copied, because ending the timer clears its cb, which would destroy the function
            // while it runs.
            auto cb = t->cb;
            // Retired before its last run, so inside the callback isScheduled is already false and
            // the key is free. With repeat 2 this is the third run.
            if (last) retire(t.get());
            target->retain();
            cb(static_cast<float>(t->interval > 0 ? t->interval : dt));
            target->release();
            t->nextFire += t->interval;
            if (t->interval <= 0) break;  // every-frame timers run once a frame
        }
    }
    stepping_ = false;
    closeUp();
}

}  // namespace engine
