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
    timers_.push_back(std::move(t));
}

void Scheduler::unschedule(Node* target, const std::string& key) {
    for (auto& t : timers_)
        if (t->target == target && t->key == key) t->removed = true;
    if (!stepping_) std::erase_if(timers_, [](auto& t) { return t->removed; });
}

void Scheduler::unscheduleAll(Node* target) {
    for (auto& t : timers_)
        if (t->target == target) t->removed = true;
    for (auto& u : updaters_)
        if (u.target == target) u.removed = true;
    if (!stepping_) {
        std::erase_if(timers_, [](auto& t) { return t->removed; });
        std::erase_if(updaters_, [](auto& u) { return u.removed; });
    }
}

bool Scheduler::isScheduled(const Node* target, const std::string& key) const {
    for (auto& t : timers_)
        if (t->target == target && t->key == key && !t->removed) return true;
    return false;
}

void Scheduler::scheduleUpdate(Node* target) {
    for (auto& u : updaters_)
        if (u.target == target && !u.removed) return;
    updaters_.push_back({target, Director::instance().frame(), false});
}

void Scheduler::unscheduleUpdate(Node* target) {
    for (auto& u : updaters_)
        if (u.target == target) u.removed = true;
    if (!stepping_) std::erase_if(updaters_, [](auto& u) { return u.removed; });
}

void Scheduler::update(float dt) {
    const auto frame = Director::instance().frame();
    stepping_ = true;
    for (std::size_t i = 0, n = updaters_.size(); i < n; ++i) {
        Updater u = updaters_[i];
        if (u.removed || u.addedFrame >= frame || !u.target->isRunning()) continue;
        Node* target = u.target;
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
            if (last) t->removed = true;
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
    std::erase_if(timers_, [](auto& t) { return t->removed; });
    std::erase_if(updaters_, [](auto& u) { return u.removed; });
}

}  // namespace engine
