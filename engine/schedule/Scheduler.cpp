#include "engine/schedule/Scheduler.h"

#include <algorithm>

#include "engine/scene/Director.h"
#include "engine/scene/Node.h"

namespace engine {

namespace {
constexpr double kEpsilon = 1e-6;
}

void Scheduler::schedule(Node* target, Callback cb, float interval, int repeat, float delay,
                         const std::string& key) {
    unschedule(target, key);
    auto t = std::make_shared<Timer>();
    t->target = target;
    t->key = key;
    t->cb = std::move(cb);
    t->interval = std::max(0.0f, interval);
    t->repeat = repeat;
    t->nextFire = delay >= 0 ? delay : t->interval;
    t->addedFrame = Director::instance().frame();
    byNode_[target].timers[key] = t.get();
    timers_.push_back(std::move(t));
}

void Scheduler::retire(Timer* t) {
    if (t->removed) return;
    t->removed = true;
    ++removedTimers_;
    auto it = byNode_.find(t->target);
    if (it == byNode_.end()) return;
    auto& timers = it->second.timers;
    if (auto k = timers.find(t->key); k != timers.end() && k->second == t) timers.erase(k);
    if (timers.empty() && !it->second.updater) byNode_.erase(it);
}

void Scheduler::compact() {
    if (stepping_) return;
    if (removedTimers_) std::erase_if(timers_, [](auto& t) { return t->removed; });
    if (removedUpdaters_) std::erase_if(updaters_, [](auto& u) { return u->removed; });
    removedTimers_ = removedUpdaters_ = 0;
}

void Scheduler::unschedule(Node* target, const std::string& key) {
    auto it = byNode_.find(target);
    if (it == byNode_.end()) return;
    auto k = it->second.timers.find(key);
    if (k == it->second.timers.end()) return;
    retire(k->second);
    if (removedTimers_ > 32 && removedTimers_ * 2 > timers_.size()) compact();
}

void Scheduler::unscheduleAll(Node* target) {
    auto it = byNode_.find(target);
    if (it == byNode_.end()) return;
    NodeCalls calls = std::move(it->second);
    byNode_.erase(it);
    for (auto& [key, t] : calls.timers) {
        t->removed = true;
        ++removedTimers_;
    }
    if (calls.updater) {
        calls.updater->removed = true;
        ++removedUpdaters_;
    }
    if ((removedTimers_ > 32 && removedTimers_ * 2 > timers_.size()) ||
        (removedUpdaters_ > 32 && removedUpdaters_ * 2 > updaters_.size()))
        compact();
}

bool Scheduler::isScheduled(const Node* target, const std::string& key) const {
    auto it = byNode_.find(target);
    return it != byNode_.end() && it->second.timers.count(key) > 0;
}

void Scheduler::scheduleUpdate(Node* target) {
    NodeCalls& calls = byNode_[target];
    if (calls.updater) return;
    updaters_.push_back(std::make_unique<Updater>(Updater{target, Director::instance().frame(), false}));
    calls.updater = updaters_.back().get();
}

void Scheduler::unscheduleUpdate(Node* target) {
    auto it = byNode_.find(target);
    if (it == byNode_.end() || !it->second.updater) return;
    it->second.updater->removed = true;
    ++removedUpdaters_;
    it->second.updater = nullptr;
    if (it->second.timers.empty()) byNode_.erase(it);
    if (removedUpdaters_ > 32 && removedUpdaters_ * 2 > updaters_.size()) compact();
}

void Scheduler::update(float dt) {
    const auto frame = Director::instance().frame();
    stepping_ = true;
    for (std::size_t i = 0, n = updaters_.size(); i < n; ++i) {
        Updater* u = updaters_[i].get();
        if (u->removed || u->addedFrame >= frame || !u->target->isRunning()) continue;
        Node* target = u->target;
        target->retain();
        target->update(dt);
        target->release();
    }
    for (std::size_t i = 0, n = timers_.size(); i < n; ++i) {
        std::shared_ptr<Timer> t = timers_[i];
        if (t->removed || t->addedFrame >= frame || !t->target->isRunning()) continue;
        t->elapsed += dt;
        while (!t->removed && t->elapsed + kEpsilon >= t->nextFire) {
            ++t->fired;
            bool last = t->repeat >= 0 && t->fired > t->repeat;
            if (last) retire(t.get());
            Node* target = t->target;
            target->retain();
            auto cb = t->cb;
            cb(static_cast<float>(t->interval > 0 ? t->interval : dt));
            target->release();
            t->nextFire += t->interval;
            if (t->interval <= 0) break;  // every-frame timers run once a frame
        }
    }
    stepping_ = false;
    compact();
}

}  // namespace engine
