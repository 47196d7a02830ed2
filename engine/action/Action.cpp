/*
 * Runs timed changes on scene nodes. ActionManager::update calls step on each running action whose
 * node is running; for the finite ones, step turns elapsed time into a fraction and hands it to
 * update, which writes to the node. Composite actions own their children and translate their own
 * fraction or time into theirs. startWithTarget has to come before stepping, because it captures
 * the starting values that update works from. Stopping clears target_, so composites check it
 * again after a child has run.
 */
#include "engine/action/Action.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/Director.h"
#include "engine/scene/Node.h"
#include "engine/scene/Sprite.h"

namespace engine {

namespace {
// Slack for float rounding: a fraction within 0.00001 of 1 counts as the end, so an action does
// not need one more frame to finish.
constexpr float kEndEpsilon = 1e-5f;
}

// Clears all progress, which lets Sequence, Repeat and RepeatForever run the same child object
// again.
void FiniteTimeAction::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    elapsed_ = 0;
    done_ = false;
    first_ = true;
}

// Returns the part of dt that was not used: 0 while running, the surplus on finishing, all of dt
// if already done or of no length. With a duration of 1 and 0.9 elapsed, a dt of 0.25 returns
// about 0.15, which RepeatForever passes on to the next round.
float FiniteTimeAction::step(float dt) {
    if (done_) return dt;
    if (first_) {
        first_ = false;
        elapsed_ = 0;
    }
    elapsed_ += dt;
    if (duration_ <= 0) {
        done_ = true;
        update(1);
        return dt;
    }
    float t = elapsed_ / duration_;
    if (t >= 1 - kEndEpsilon) {
        // Set before update(1), so that whatever that call runs finds the action already finished,
        // and a restart made from inside it is not overwritten.
        done_ = true;
        update(1);
        // The end is accepted slightly early, so elapsed_ can still be just below duration_; the
        // max keeps the surplus from going negative.
        return std::max(0.0f, elapsed_ - duration_);
    }
    update(t);
    return 0;
}

// --- instants
CallFunc* CallFunc::create(std::function<void()> f) { return new CallFunc(std::move(f)); }
// Spawn goes on sending 1 to a part that has ended, so called_ is what limits this to one call. It
// is set first, in case f leads back here.
void CallFunc::update(float t) {
    if (t >= 1 && !called_) {
        called_ = true;
        if (f_) {
            auto f = f_;  // the call may stop this very action
            f();
        }
    }
}

// The flag is set before the removal because leaving the parent may stop this action; nothing of
// it is touched afterwards.
void RemoveSelf::update(float t) {
    if (t >= 1 && !removed_ && target_) {
        removed_ = true;
        target_->removeFromParent();
    }
}

void Place::update(float t) {
    if (t >= 1 && target_) target_->setPosition(p_);
}

void Show::update(float t) {
    if (t >= 1 && target_) target_->setVisible(show_);
}

// --- moves
void MoveBy::startWithTarget(Node* t) {
    FiniteTimeAction::startWithTarget(t);
    // start_ stays fixed for the whole run, while previous_ follows the position this action last
    // asked for.
    start_ = previous_ = t->getPosition();
}
void MoveBy::update(float t) {
    if (!target_) return;
    // Moves stack: another action moving the node at the same time adds its own change.
    Vec2 want = t == 1 ? start_ + delta_ : start_ + delta_ * t;
    Vec2 cur = target_->getPosition();
    // If nobody else moved the node, the exact position is written and no rounding error builds
    // up. Otherwise only this action's change is added: with previous_ at 40, want at 50 and the
    // node at 45, it goes to 55.
    target_->setPosition(cur == previous_ ? want : cur + (want - previous_));
    previous_ = want;
}

// Turns the fixed end point into a distance from where the node stands now. Repeated, a second
// round that begins at the end point gets a distance of zero.
void MoveTo::startWithTarget(Node* t) {
    MoveBy::startWithTarget(t);
    delta_ = end_ - t->getPosition();
}

void JumpBy::startWithTarget(Node* t) {
    FiniteTimeAction::startWithTarget(t);
    start_ = previous_ = t->getPosition();
}
void JumpBy::update(float t) {
    if (!target_) return;
    if (t == 1) {
        Vec2 want = start_ + delta_;
        Vec2 cur = target_->getPosition();
        target_->setPosition(cur == previous_ ? want : cur + (want - previous_));
        previous_ = want;
        return;
    }
    // The fraction of the current hop that is done: with 2 jumps and t at 0.75 this is 1.5 mod 1,
    // so 0.5, the middle of the second hop.
    float frac = std::fmod(t * static_cast<float>(jumps_), 1.0f);
    // 4 * frac * (1 - frac) is 0 at both ends of a hop and 1 in the middle, so each hop peaks at
    // height_ above the straight line to the end point.
    float y = height_ * 4 * frac * (1 - frac) + delta_.y * t;
    Vec2 want = start_ + Vec2(delta_.x * t, y);
    Vec2 cur = target_->getPosition();
    target_->setPosition(cur == previous_ ? want : cur + (want - previous_));
    previous_ = want;
}

void JumpTo::startWithTarget(Node* t) {
    JumpBy::startWithTarget(t);
    delta_ = end_ - t->getPosition();
}

void ScaleTo::startWithTarget(Node* t) {
    FiniteTimeAction::startWithTarget(t);
    startX_ = t->getScaleX();
    startY_ = t->getScaleY();
}
void ScaleTo::update(float t) {
    if (!target_) return;
    if (t == 1)  // easings may pass values beyond 1 before the end
        target_->setScale(endX_, endY_);
    else
        target_->setScale(startX_ + (endX_ - startX_) * t, startY_ + (endY_ - startY_) * t);
}

// The base call must come first, as it reads the starting scale that the end is worked out from.
// Each restart multiplies again: 2 scaled by 1.5 gives 3, then 4.5.
void ScaleBy::startWithTarget(Node* t) {
    ScaleTo::startWithTarget(t);
    endX_ = startX_ * byX_;
    endY_ = startY_ * byY_;
}

void RotateTo::startWithTarget(Node* t) {
    FiniteTimeAction::startWithTarget(t);
    start_ = t->getRotation();
    // Picks the shorter way round. From 350 to 10 the difference is -340, which becomes 20, so the
    // node ends at 370 and not at 10. fmod leaves a value between -360 and 360, so one correction
    // is enough.
    diff_ = std::fmod(end_ - start_, 360.0f);
    if (diff_ > 180) diff_ -= 360;
    if (diff_ < -180) diff_ += 360;
}
void RotateTo::update(float t) {
    if (target_) target_->setRotation(t == 1 ? start_ + diff_ : start_ + diff_ * t);
}

void RotateBy::startWithTarget(Node* t) {
    FiniteTimeAction::startWithTarget(t);
    start_ = t->getRotation();
}
void RotateBy::update(float t) {
    // The angle is not reduced, so 720 makes two full turns. It is written from start_, which
    // overrides other changes of rotation made meanwhile.
    if (target_) target_->setRotation(start_ + by_ * t);
}

void FadeTo::startWithTarget(Node* t) {
    FiniteTimeAction::startWithTarget(t);
    start_ = t->getOpacity();
}
void FadeTo::update(float t) {
    if (!target_) return;
    float v = start_ + (end_ - start_) * std::clamp(t, 0.0f, 1.0f);
    // Rounded and limited before narrowing, since a value outside 0 to 255 would wrap round in a
    // byte.
    target_->setOpacity(static_cast<std::uint8_t>(std::clamp(std::lround(v), 0L, 255L)));
}

void TintTo::startWithTarget(Node* t) {
    FiniteTimeAction::startWithTarget(t);
    sr_ = t->getColor().r;
    sg_ = t->getColor().g;
    sb_ = t->getColor().b;
}
void TintTo::update(float t) {
    if (!target_) return;
    // An easing may overshoot; the clamp keeps each channel between its two end colours, so the
    // cast to a byte cannot wrap.
    t = std::clamp(t, 0.0f, 1.0f);
    auto mix = [t](int a, int b) { return static_cast<std::uint8_t>(std::lround(a + (b - a) * t)); };
    target_->setColor({mix(sr_, r_), mix(sg_, g_), mix(sb_, b_)});
}

void Animate::startWithTarget(Node* t) {
    FiniteTimeAction::startWithTarget(t);
    // Matches no frame index, so the first update sets a texture even for frame 0.
    shown_ = -1;
    if (auto* s = dynamic_cast<Sprite*>(t)) original_ = s->getPicture();
}
void Animate::update(float t) {
    auto* s = dynamic_cast<Sprite*>(target_);
    if (!s || anim_.frames.empty()) return;
    int n = static_cast<int>(anim_.frames.size());
    // With 4 frames, t at 0.5 gives frame 2. The small addition stops rounding from holding a
    // frame back, and the clamp turns the 4 reached at t = 1 into the last index, 3.
    int i = std::clamp(static_cast<int>(std::floor(t * n + 1e-4f)), 0, n - 1);
    if (i != shown_) {
        shown_ = i;
        s->setTexture(anim_.frames[i]);
    }
}
// The picture is put back before the base stop, because target_ is needed to reach the sprite.
void Animate::stop() {
    if (anim_.restoreOriginalFrame)
        if (auto* s = dynamic_cast<Sprite*>(target_)) s->setTexture(original_);
    FiniteTimeAction::stop();
}

// --- sequence
Sequence* Sequence::create(std::initializer_list<FiniteTimeAction*> steps) {
    return create(std::vector<FiniteTimeAction*>(steps));
}
// Takes ownership of the steps and skips null ones, so a caller may pass null for a step it does
// not want.
Sequence* Sequence::create(std::vector<FiniteTimeAction*> steps) {
    std::vector<std::unique_ptr<FiniteTimeAction>> owned;
    for (auto* s : steps)
        if (s) owned.emplace_back(s);
    return new Sequence(std::move(owned));
}

static float totalOf(const std::vector<std::unique_ptr<FiniteTimeAction>>& v) {
    float d = 0;
    for (auto& s : v) d += s->getDuration();
    return d;
}

// The total is taken before the loop moves the steps out. Each Step records when it ends, counted
// from the start of the sequence: lengths 1, 0 and 2 give ends 1, 1 and 3.
Sequence::Sequence(std::vector<std::unique_ptr<FiniteTimeAction>> steps) : FiniteTimeAction(totalOf(steps)) {
    if (steps.empty()) return;
    steps_ = PoolAllocator<Step>().allocate(steps.size());
    float acc = 0;
    for (auto& s : steps) {
        acc += s->getDuration();
        new (&steps_[count_++]) Step{std::move(s), acc};
    }
}

// The steps were built in place in pool memory, so they are destroyed by hand. count_ equals the
// number allocated, which is what the pool is given back.
Sequence::~Sequence() {
    for (std::uint32_t i = 0; i < count_; ++i) steps_[i].~Step();
    if (steps_) PoolAllocator<Step>().deallocate(steps_, count_);
}

void Sequence::startWithTarget(Node* t) {
    FiniteTimeAction::startWithTarget(t);
    // State 0 is not started, 1 is started and 2 is finished. Steps start from update when their
    // turn comes, so that each one reads the node as the step before left it.
    for (std::uint32_t i = 0; i < count_; ++i) steps_[i].state = 0;
}

// Finds the step that time T falls in, rewinds started steps after it, completes unfinished ones
// before it, then updates it with its own fraction.
void Sequence::update(float t) {
    if (!count_ || !target_) return;
    Node* target = target_;
    float T = t * duration_;
    if (t >= 1) T = duration_;
    int n = static_cast<int>(count_);
    int idx = n - 1;
    // The strict comparison passes over steps of no length: with ends 1, 1 and 3, T = 1 picks
    // index 2, and the instant at index 1 is run by the catch-up loop below. If T is at the very
    // end, the last step stays chosen.
    for (int i = 0; i < n; ++i)
        if (T < steps_[i].end) {
            idx = i;
            break;
        }
    // Going back in time (bounce easings): rewind later steps that had started.
    for (int i = n - 1; i > idx; --i)
        if (steps_[i].state != 0) {
            steps_[i].action->update(0);
            // Kept as started, not reset to 0, so going forward again reuses the captured starting
            // values.
            steps_[i].state = 1;
        }
    // A long frame can jump over whole steps; each is still started and brought to 1 in order, so
    // no callback is missed.
    for (int i = 0; i < idx; ++i) {
        Step& s = steps_[i];
        if (s.state == 2) continue;
        if (s.state == 0) s.action->startWithTarget(target);
        // Marked before the update, which may stop this sequence; stop() then passes over this
        // step.
        s.state = 2;
        s.action->update(1);
        if (!target_) return;  // the step stopped us
    }
    Step& cur = steps_[idx];
    float begin = idx > 0 ? steps_[idx - 1].end : 0;
    float d = cur.action->getDuration();
    // With T at 2, a step that begins at 1 and lasts 2 gets 0.5. A step of no length goes straight
    // to 1.
    float local = d > 0 ? (T - begin) / d : 1;
    if (t >= 1) local = 1;
    if (cur.state == 0) {
        cur.action->startWithTarget(target);
        cur.state = 1;
    }
    if (local >= 1 - kEndEpsilon) {
        local = 1;
        cur.state = 2;
    } else if (cur.state == 2) {
        // Time went back into a finished step: marking it started again lets it be completed a
        // second time.
        cur.state = 1;
    }
    cur.action->update(local);
}

void Sequence::stop() {
    for (std::uint32_t i = 0; i < count_; ++i)
        if (steps_[i].state == 1) steps_[i].action->stop();
    FiniteTimeAction::stop();
}

// Copies the steps but not the progress; the constructor works out the end times afresh.
Action* Sequence::clone() const {
    std::vector<std::unique_ptr<FiniteTimeAction>> c;
    for (std::uint32_t i = 0; i < count_; ++i)
        c.emplace_back(static_cast<FiniteTimeAction*>(steps_[i].action->clone()));
    return new Sequence(std::move(c));
}

// --- spawn
static float maxOf(const std::vector<std::unique_ptr<FiniteTimeAction>>& v) {
    float d = 0;
    for (auto& s : v) d = std::max(d, s->getDuration());
    return d;
}

Spawn* Spawn::create(std::initializer_list<FiniteTimeAction*> parts) {
    std::vector<std::unique_ptr<FiniteTimeAction>> owned;
    for (auto* s : parts)
        if (s) owned.emplace_back(s);
    return new Spawn(std::move(owned));
}
// The base is initialised before parts_, so the longest duration is read before the parts are
// moved away.
Spawn::Spawn(std::vector<std::unique_ptr<FiniteTimeAction>> parts)
    : FiniteTimeAction(maxOf(parts)), parts_(std::move(parts)) {}

void Spawn::startWithTarget(Node* t) {
    FiniteTimeAction::startWithTarget(t);
    for (auto& p : parts_) p->startWithTarget(t);
}
// Parts share one clock and the shorter ones wait at 1: with lengths 1 and 4, t = 0.5 is time 2,
// giving fractions 1 and 0.5. A part may stop the whole group, hence the check of target_ in each
// round.
void Spawn::update(float t) {
    float T = (t >= 1) ? duration_ : t * duration_;
    for (auto& p : parts_) {
        if (!target_) return;
        float d = p->getDuration();
        float local = d > 0 ? std::min(1.0f, T / d) : 1;
        if (t >= 1) local = 1;
        p->update(local);
    }
}
void Spawn::stop() {
    for (auto& p : parts_) p->stop();
    FiniteTimeAction::stop();
}
Action* Spawn::clone() const {
    std::vector<std::unique_ptr<FiniteTimeAction>> c;
    for (auto& s : parts_) c.emplace_back(static_cast<FiniteTimeAction*>(s->clone()));
    return new Spawn(std::move(c));
}

// --- repeat
Repeat::Repeat(FiniteTimeAction* inner, int times)
    : FiniteTimeAction(inner->getDuration() * static_cast<float>(std::max(times, 0))),
      inner_(inner),
      times_(std::max(times, 0)) {}

void Repeat::startWithTarget(Node* t) {
    FiniteTimeAction::startWithTarget(t);
    current_ = 0;
    if (times_ > 0) inner_->startWithTarget(t);
}

void Repeat::update(float t) {
    if (times_ == 0 || !target_) return;
    Node* target = target_;
    float d = inner_->getDuration();
    int k;
    float local;
    if (t >= 1 || d <= 0) {
        k = times_ - 1;
        local = 1;
    } else {
        float T = t * duration_;
        // The small addition counts a quotient just under a whole number as the next round. local
        // may then come out slightly below 0, which the clamp at the end corrects.
        k = std::clamp(static_cast<int>(std::floor(T / d + kEndEpsilon)), 0, times_ - 1);
        local = (T - k * d) / d;
    }
    // Completes and restarts the inner action for each round passed since the last update. With 3
    // rounds of length 2, t = 0.5 is time 3: round 0 is finished and round 1 gets 0.5. An instant
    // inner action runs all its rounds in one update.
    while (current_ < k) {
        inner_->update(1);
        if (!target_) return;
        ++current_;
        inner_->startWithTarget(target);
    }
    inner_->update(std::clamp(local, 0.0f, 1.0f));
}
void Repeat::stop() {
    inner_->stop();
    FiniteTimeAction::stop();
}

// --- repeat forever
void RepeatForever::startWithTarget(Node* t) {
    Action::startWithTarget(t);
    inner_->startWithTarget(t);
}
// Hands the unused time of a finished round to the next, so the loop does not drift. With a 1
// second inner action, a dt of 2.5 completes two rounds and leaves the third at 0.5.
float RepeatForever::step(float dt) {
    Node* target = target_;
    float left = inner_->step(dt);
    // The guard bounds the work when a very short inner action meets a long frame.
    for (int guard = 0; inner_->isDone() && target_ && guard < 1000; ++guard) {
        inner_->startWithTarget(target);
        if (inner_->getDuration() <= 0) break;  // an instant inner runs once a frame
        left = inner_->step(left);
    }
    return 0;
}
void RepeatForever::stop() {
    inner_->stop();
    Action::stop();
}

// --- easing
EaseAction::EaseAction(FiniteTimeAction* inner, Ease kind, float rate)
    : FiniteTimeAction(inner->getDuration()), inner_(inner), kind_(kind), rate_(rate) {}

void EaseAction::startWithTarget(Node* t) {
    FiniteTimeAction::startWithTarget(t);
    inner_->startWithTarget(t);
}
// The inner action is driven through update alone, and its own step is not used. The end is passed
// as exactly 1, since moves, scales and one-time actions test for it.
void EaseAction::update(float t) { inner_->update(t >= 1 ? 1 : apply(kind_, t, rate_)); }
void EaseAction::stop() {
    inner_->stop();
    FiniteTimeAction::stop();
}
Action* EaseAction::clone() const {
    return new EaseAction(static_cast<FiniteTimeAction*>(inner_->clone()), kind_, rate_);
}

// Four parabolas that meet at 1. 7.5625 is 2.75 squared, so the first reaches 1 at t = 1 / 2.75;
// the others dip to 0.75, 0.9375 and 0.984375.
static float bounceOut(float t) {
    if (t < 1 / 2.75f) return 7.5625f * t * t;
    if (t < 2 / 2.75f) {
        t -= 1.5f / 2.75f;
        return 7.5625f * t * t + 0.75f;
    }
    if (t < 2.5f / 2.75f) {
        t -= 2.25f / 2.75f;
        return 7.5625f * t * t + 0.9375f;
    }
    t -= 2.625f / 2.75f;
    return 7.5625f * t * t + 0.984375f;
}

// Results can leave the range 0 to 1: at t = 0.5, BackIn gives about -0.088 and BackOut about
// 1.088. An update that cannot take such values has to clamp them.
float EaseAction::apply(Ease kind, float t, float rate) {
    constexpr float kOvershoot = 1.70158f;
    if (t <= 0) return kind == Ease::BackOut || kind == Ease::BackIn ? (t == 0 ? 0 : t) : 0;
    if (t >= 1) return 1;
    switch (kind) {
        case Ease::BackIn:
            return t * t * ((kOvershoot + 1) * t - kOvershoot);
        case Ease::BackOut: {
            float u = t - 1;
            return u * u * ((kOvershoot + 1) * u + kOvershoot) + 1;
        }
        case Ease::BounceOut:
            return bounceOut(t);
        case Ease::BounceIn:
            // BounceOut turned round in both time and value, so the bounces come at the start.
            return 1 - bounceOut(1 - t);
        case Ease::BounceInOut:
            return t < 0.5f ? (1 - bounceOut(1 - 2 * t)) * 0.5f : bounceOut(2 * t - 1) * 0.5f + 0.5f;
        case Ease::SineInOut:
            return -0.5f * (std::cos(3.14159265f * t) - 1);
        case Ease::InOut:
            t *= 2;
            // Two mirrored halves: with a rate of 2, t = 0.25 gives 0.125 and t = 0.75 gives
            // 0.875.
            return t < 1 ? 0.5f * std::pow(t, rate) : 1 - 0.5f * std::pow(2 - t, rate);
    }
    return t;
}

// --- manager
ActionManager::~ActionManager() {
    for (Action* a : entries_) letGo(a);
}

// The new lists are in place before the old actions are let go, because deleting an action also
// destroys what it holds, and that can run other code.
ActionManager& ActionManager::operator=(ActionManager&& other) noexcept {
    if (this == &other) return *this;
    std::vector<Action*> old = std::move(entries_);
    entries_ = std::move(other.entries_);
    other.entries_.clear();
    removed_ = other.removed_;
    other.removed_ = 0;
    byNode_ = std::move(other.byNode_);
    other.byNode_.clear();
    // (stepping_ stays: a step in progress finishes its walk over the new, empty list.)
    for (Action* a : old) letGo(a);
    return *this;
}

// The manager's list has one hold and a step in progress has another; whichever goes last deletes
// the action.
void ActionManager::letGo(Action* a) {
    if (--a->holds_ == 0) delete a;
}

// Takes ownership. The action must not be running already, since its hold count is set to 1
// outright and it would be listed twice.
void ActionManager::add(Node* target, Action* action) {
    if (!target || !action) return;
    action->startWithTarget(target);
    target->hooked_ = true;
    action->holds_ = 1;
    action->removed_ = false;
    action->runner_ = target;
    // Lets update pass over the action for the rest of this frame.
    action->addedFrame_ = static_cast<std::uint32_t>(Director::instance().frame());
    byNode_.add(target, target->actionSlot_).running.push_back(action);
    entries_.push_back(action);
}

// Marks a running action ended and drops it from its node's list; the step list closes up later. The
// action forgets its node here: the node may be freed right after (its removal retires its actions), and
// an ended entry waiting in the step list must point at nothing freed.
void ActionManager::retire(Action* a, bool dropFromNode) {
    a->removed_ = true;
    ++removed_;
    Node* n = a->runner_;
    a->runner_ = nullptr;
    // removeAll passes false, as it has already taken the node's list away.
    if (NodeActions* own = dropFromNode ? byNode_.find(n, n->actionSlot_) : nullptr) {
        own->running.erase(a);
        if (own->running.empty()) byNode_.drop(n->actionSlot_);
    }
    // Runs last, when both the flags and the node's list already show the action as ended.
    a->stop();
}

void ActionManager::closeUp() {
    // update walks the list by index, so closing gaps during a step would shift entries and make
    // it miss some.
    if (stepping_ || removed_ == 0) return;
    std::erase_if(entries_, [](Action* a) {
        if (!a->removed_) return false;
        letGo(a);
        return true;
    });
    removed_ = 0;
}

void ActionManager::removeAll(Node* target) {
    NodeActions* own = target ? byNode_.find(target, target->actionSlot_) : nullptr;
    if (!own) return;
    // Moved out first, so that retiring the actions does not change the list being walked.
    auto running = std::move(own->running);
    byNode_.drop(target->actionSlot_);
    for (Action* a : running) retire(a, false);
    closeUpIfSparse();
}

// The hint is the node the action is thought to run on. It only saves time: if the action is not
// found there, the whole list is searched.
void ActionManager::remove(Action* action, const Node* hint) {
    if (!action) return;
    // Only pointers are compared until the action is found running: one that ended may be gone.
    bool found = false;
    if (const NodeActions* own = hint ? byNode_.find(hint, hint->actionSlot_) : nullptr)
        found = std::find(own->running.begin(), own->running.end(), action) != own->running.end();
    if (!found)
        for (Action* a : entries_)
            if (a == action && !a->removed_) {
                found = true;
                break;
            }
    if (!found) return;
    retire(action);
    closeUpIfSparse();
}

void ActionManager::removeByTag(Node* target, int tag) {
    NodeActions* own = target ? byNode_.find(target, target->actionSlot_) : nullptr;
    if (!own) return;
    for (Action* a : own->running)
        if (a->getTag() == tag) {
            // The loop must end here, because retire erases from the very list it walks and may
            // drop that list. So one call removes one action, even if others share the tag.
            retire(a);
            break;
        }
    closeUpIfSparse();
}

Action* ActionManager::getByTag(const Node* target, int tag) const {
    const NodeActions* own = target ? byNode_.find(target, target->actionSlot_) : nullptr;
    if (!own) return nullptr;
    for (Action* a : own->running)
        if (a->getTag() == tag) return a;
    return nullptr;
}

// Only warms the cache. Unlike the lookups above, this and prefetchItems need a target that is not
// null.
void ActionManager::prefetch(const Node* target) const { byNode_.prefetch(target->actionSlot_); }

void ActionManager::prefetchItems(const Node* target) const {
    if (const NodeActions* own = byNode_.find(target, target->actionSlot_))
        for (Action* a : own->running) __builtin_prefetch(a);
}

int ActionManager::count(const Node* target) const {
    const NodeActions* own = target ? byNode_.find(target, target->actionSlot_) : nullptr;
    return own ? static_cast<int>(own->running.size()) : 0;
}

// How many steps ahead the step loop fetches (a step takes some 10 ns, memory some 150).
constexpr std::size_t kAhead = 12;

void ActionManager::update(float dt) {
    const auto frame = static_cast<std::uint32_t>(Director::instance().frame());
    stepping_ = true;
    // Actions added while stepping go to the end and first step next frame.
    const std::size_t n = entries_.size();
    // (The list is read afresh each time round: a step may reset the manager.)
    for (std::size_t i = 0; i < n && i < entries_.size(); ++i) {
        // With many actions most are far from the cache: fetch a few steps ahead, and their nodes.
        // (An ended entry has no node: it is skipped, and its node may be gone.)
        if (i + kAhead * 2 < n && i + kAhead * 2 < entries_.size()) __builtin_prefetch(entries_[i + kAhead * 2]);
        if (i + kAhead < n && i + kAhead < entries_.size())
            if (const Node* ahead = entries_[i + kAhead]->runner_) ahead->prefetch();
        Action* a = entries_[i];
        // (Frames are compared in their low bits: an action waits at most one frame for its first step.)
        if (a->removed_ || a->addedFrame_ == frame || !a->runner_->isRunning()) continue;
        // This hold keeps the action alive through its own step: if the step replaces the
        // manager's contents, the list's hold is dropped at once.
        ++a->holds_;
        a->step(dt);
        // An action that was removed during its step is already retired, and retiring it twice
        // would use its cleared runner_.
        if (a->isDone() && !a->removed_) retire(a);
        letGo(a);
    }
    stepping_ = false;
    closeUp();
}

}  // namespace engine
