// Timed actions: a node runs them; the action manager steps them every frame with dt. Interval actions
// map normalised time 0..1 onto their target (update(t)), so easings and sequences compose; an action
// that ends inside a frame hands the left-over time to the next step, so a sequence lands exactly on its
// end value at its total time.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Pool.h"
#include "engine/core/SmallList.h"
#include "engine/scene/NodeTable.h"

namespace engine {

class Node;

// Pooled (engine/core/Pool.h): every running node may hold a few.
class Action : public Pooled {
public:
    virtual ~Action() = default;
    // Binds the action to its node and records start values.
    virtual void startWithTarget(Node* target) { target_ = target; }
    // Advances by dt seconds; returns the time left over past the action's end (0 while running).
    virtual float step(float dt) = 0;
    virtual bool isDone() const = 0;
    virtual void stop() { target_ = nullptr; }
    // A fresh copy, unstarted (repeats restart from copies' start values each time).
    virtual Action* clone() const = 0;
    Node* getTarget() const { return target_; }
    void setTag(int t) { tag_ = t; }
    int getTag() const { return tag_; }

protected:
    Node* target_ = nullptr;
    int tag_ = -1;

  private:
    // Kept by the action manager for a running action, in the action itself so stepping reads one
    // object (and small: most actions fit one cache line).
    friend class ActionManager;
    std::uint32_t addedFrame_ = 0;  // the frame it was added in (low bits): it first steps in the next
    Node* runner_ = nullptr;        // the node it runs on (target_ is cleared when it stops)
    std::uint8_t holds_ = 0;        // the manager's list, and a step in progress
    bool removed_ = false;          // ended: skipped, and closed up later
};

// An action with a duration (instants have duration 0).
class FiniteTimeAction : public Action {
public:
    explicit FiniteTimeAction(float d) : duration_(d > 0 ? d : 0) {}
    float getDuration() const { return duration_; }
    void startWithTarget(Node* target) override;
    float step(float dt) override;
    bool isDone() const override { return done_; }
    // Sets the target's state at normalised time t (0..1; easings may go beyond).
    virtual void update(float t) = 0;
    float elapsed() const { return elapsed_; }

protected:
    float duration_;
    float elapsed_ = 0;
    bool done_ = false;
    bool first_ = true;
};

using ActionPtr = FiniteTimeAction*;

// --- instant actions
class CallFunc : public FiniteTimeAction {
public:
    static CallFunc* create(std::function<void()> f);
    explicit CallFunc(std::function<void()> f) : FiniteTimeAction(0), f_(std::move(f)) {}
    void update(float t) override;
    Action* clone() const override { return new CallFunc(f_); }

private:
    std::function<void()> f_;
    bool called_ = false;
};

class RemoveSelf : public FiniteTimeAction {
public:
    static RemoveSelf* create() { return new RemoveSelf(); }
    RemoveSelf() : FiniteTimeAction(0) {}
    void update(float t) override;
    Action* clone() const override { return new RemoveSelf(); }

private:
    bool removed_ = false;
};

class Place : public FiniteTimeAction {
public:
    static Place* create(Vec2 p) { return new Place(p); }
    explicit Place(Vec2 p) : FiniteTimeAction(0), p_(p) {}
    void update(float t) override;
    Action* clone() const override { return new Place(p_); }

private:
    Vec2 p_;
};

class Show : public FiniteTimeAction {
public:
    static Show* create(bool show = true) { return new Show(show); }
    explicit Show(bool show) : FiniteTimeAction(0), show_(show) {}
    void update(float t) override;
    Action* clone() const override { return new Show(show_); }

private:
    bool show_;
};

// --- interval actions
class DelayTime : public FiniteTimeAction {
public:
    static DelayTime* create(float d) { return new DelayTime(d); }
    explicit DelayTime(float d) : FiniteTimeAction(d) {}
    void update(float) override {}
    Action* clone() const override { return new DelayTime(duration_); }
};

class MoveBy : public FiniteTimeAction {
public:
    static MoveBy* create(float d, Vec2 delta) { return new MoveBy(d, delta); }
    MoveBy(float d, Vec2 delta) : FiniteTimeAction(d), delta_(delta) {}
    void startWithTarget(Node* t) override;
    void update(float t) override;
    Action* clone() const override { return new MoveBy(duration_, delta_); }

protected:
    Vec2 delta_, start_, previous_;
};

class MoveTo : public MoveBy {
public:
    static MoveTo* create(float d, Vec2 to) { return new MoveTo(d, to); }
    MoveTo(float d, Vec2 to) : MoveBy(d, {}), end_(to) {}
    void startWithTarget(Node* t) override;
    Action* clone() const override { return new MoveTo(duration_, end_); }

private:
    Vec2 end_;
};

class JumpBy : public FiniteTimeAction {
public:
    static JumpBy* create(float d, Vec2 delta, float height, int jumps) { return new JumpBy(d, delta, height, jumps); }
    JumpBy(float d, Vec2 delta, float h, int jumps) : FiniteTimeAction(d), delta_(delta), height_(h), jumps_(jumps) {}
    void startWithTarget(Node* t) override;
    void update(float t) override;
    Action* clone() const override { return new JumpBy(duration_, delta_, height_, jumps_); }

protected:
    Vec2 delta_, start_, previous_;
    float height_;
    int jumps_;
};

class JumpTo : public JumpBy {
public:
    static JumpTo* create(float d, Vec2 to, float height, int jumps) { return new JumpTo(d, to, height, jumps); }
    JumpTo(float d, Vec2 to, float h, int jumps) : JumpBy(d, {}, h, jumps), end_(to) {}
    void startWithTarget(Node* t) override;
    Action* clone() const override { return new JumpTo(duration_, end_, height_, jumps_); }

private:
    Vec2 end_;
};

class ScaleTo : public FiniteTimeAction {
public:
    static ScaleTo* create(float d, float s) { return new ScaleTo(d, s, s); }
    static ScaleTo* create(float d, float sx, float sy) { return new ScaleTo(d, sx, sy); }
    ScaleTo(float d, float sx, float sy) : FiniteTimeAction(d), endX_(sx), endY_(sy) {}
    void startWithTarget(Node* t) override;
    void update(float t) override;
    Action* clone() const override { return new ScaleTo(duration_, endX_, endY_); }

protected:
    float endX_, endY_, startX_ = 1, startY_ = 1;
};

class ScaleBy : public ScaleTo {
public:
    static ScaleBy* create(float d, float s) { return new ScaleBy(d, s, s); }
    static ScaleBy* create(float d, float sx, float sy) { return new ScaleBy(d, sx, sy); }
    ScaleBy(float d, float sx, float sy) : ScaleTo(d, sx, sy), byX_(sx), byY_(sy) {}
    void startWithTarget(Node* t) override;
    Action* clone() const override { return new ScaleBy(duration_, byX_, byY_); }

private:
    float byX_, byY_;
};

class RotateTo : public FiniteTimeAction {
public:
    static RotateTo* create(float d, float deg) { return new RotateTo(d, deg); }
    RotateTo(float d, float deg) : FiniteTimeAction(d), end_(deg) {}
    void startWithTarget(Node* t) override;
    void update(float t) override;
    Action* clone() const override { return new RotateTo(duration_, end_); }

private:
    float end_, start_ = 0, diff_ = 0;
};

class RotateBy : public FiniteTimeAction {
public:
    static RotateBy* create(float d, float deg) { return new RotateBy(d, deg); }
    RotateBy(float d, float deg) : FiniteTimeAction(d), by_(deg) {}
    void startWithTarget(Node* t) override;
    void update(float t) override;
    Action* clone() const override { return new RotateBy(duration_, by_); }

private:
    float by_, start_ = 0;
};

class FadeTo : public FiniteTimeAction {
public:
    static FadeTo* create(float d, int opacity) { return new FadeTo(d, opacity); }
    FadeTo(float d, int opacity) : FiniteTimeAction(d), end_(opacity) {}
    void startWithTarget(Node* t) override;
    void update(float t) override;
    Action* clone() const override { return new FadeTo(duration_, end_); }

protected:
    int end_, start_ = 255;
};

struct FadeIn {
    static FadeTo* create(float d) { return new FadeTo(d, 255); }
};
struct FadeOut {
    static FadeTo* create(float d) { return new FadeTo(d, 0); }
};

class TintTo : public FiniteTimeAction {
public:
    static TintTo* create(float d, int r, int g, int b) { return new TintTo(d, r, g, b); }
    TintTo(float d, int r, int g, int b) : FiniteTimeAction(d), r_(r), g_(g), b_(b) {}
    void startWithTarget(Node* t) override;
    void update(float t) override;
    Action* clone() const override { return new TintTo(duration_, r_, g_, b_); }

private:
    int r_, g_, b_, sr_ = 255, sg_ = 255, sb_ = 255;
};

// Frame animation: pictures shown one after another, `delay` seconds each.
struct Animation {
    std::vector<std::string> frames;
    float delayPerUnit = 0.1f;
    bool restoreOriginalFrame = false;
    void addSpriteFrameWithFile(const std::string& f) { frames.push_back(f); }
    void setDelayPerUnit(float d) { delayPerUnit = d; }
    float duration() const { return delayPerUnit * static_cast<float>(frames.size()); }
};

class Animate : public FiniteTimeAction {
public:
    static Animate* create(const Animation& a) { return new Animate(a); }
    explicit Animate(const Animation& a) : FiniteTimeAction(a.duration()), anim_(a) {}
    void startWithTarget(Node* t) override;
    void update(float t) override;
    void stop() override;
    Action* clone() const override { return new Animate(anim_); }
    const Animation& animation() const { return anim_; }

private:
    Animation anim_;
    int shown_ = -1;
    std::string original_;
};

// --- composition
class Sequence : public FiniteTimeAction {
public:
    // Takes ownership of the steps (null entries are skipped).
    static Sequence* create(std::initializer_list<FiniteTimeAction*> steps);
    static Sequence* create(std::vector<FiniteTimeAction*> steps);
    explicit Sequence(std::vector<std::unique_ptr<FiniteTimeAction>> steps);
    void startWithTarget(Node* t) override;
    void update(float t) override;
    void stop() override;
    Action* clone() const override;

private:
    // One pooled block of steps, so a step reads one block (and the sequence fits one cache line).
    struct Step {
        std::unique_ptr<FiniteTimeAction> action;
        float end;      // when it ends, from the sequence's start
        int state = 0;  // 0 not started, 1 started, 2 finished
    };
    Step* steps_ = nullptr;
    std::uint32_t count_ = 0;

  public:
    Sequence(const Sequence&) = delete;
    Sequence& operator=(const Sequence&) = delete;
    ~Sequence() override;
};

class Spawn : public FiniteTimeAction {
public:
    static Spawn* create(std::initializer_list<FiniteTimeAction*> parts);
    explicit Spawn(std::vector<std::unique_ptr<FiniteTimeAction>> parts);
    void startWithTarget(Node* t) override;
    void update(float t) override;
    void stop() override;
    Action* clone() const override;

private:
    std::vector<std::unique_ptr<FiniteTimeAction>> parts_;
};

// Runs the inner action `times` times in a row.
class Repeat : public FiniteTimeAction {
public:
    static Repeat* create(FiniteTimeAction* inner, int times) { return new Repeat(inner, times); }
    Repeat(FiniteTimeAction* inner, int times);
    void startWithTarget(Node* t) override;
    void update(float t) override;
    void stop() override;
    Action* clone() const override { return new Repeat(static_cast<FiniteTimeAction*>(inner_->clone()), times_); }

private:
    std::unique_ptr<FiniteTimeAction> inner_;
    int times_, current_ = 0;
};

// Runs the inner action again and again, never done.
class RepeatForever : public Action {
public:
    static RepeatForever* create(FiniteTimeAction* inner) { return new RepeatForever(inner); }
    explicit RepeatForever(FiniteTimeAction* inner) : inner_(inner) {}
    void startWithTarget(Node* t) override;
    float step(float dt) override;
    bool isDone() const override { return false; }
    void stop() override;
    Action* clone() const override {
        return new RepeatForever(static_cast<FiniteTimeAction*>(inner_->clone()));
    }

private:
    std::unique_ptr<FiniteTimeAction> inner_;
};

// --- easing: the inner action at eased time.
enum class Ease { BackIn, BackOut, BounceIn, BounceOut, BounceInOut, SineInOut, InOut };

class EaseAction : public FiniteTimeAction {
public:
    EaseAction(FiniteTimeAction* inner, Ease kind, float rate = 2);
    void startWithTarget(Node* t) override;
    void update(float t) override;
    void stop() override;
    Action* clone() const override;
    static float apply(Ease kind, float t, float rate = 2);

private:
    std::unique_ptr<FiniteTimeAction> inner_;
    Ease kind_;
    float rate_;
};

struct EaseBackOut {
    static EaseAction* create(FiniteTimeAction* a) { return new EaseAction(a, Ease::BackOut); }
};
struct EaseBackIn {
    static EaseAction* create(FiniteTimeAction* a) { return new EaseAction(a, Ease::BackIn); }
};
struct EaseBounceIn {
    static EaseAction* create(FiniteTimeAction* a) { return new EaseAction(a, Ease::BounceIn); }
};
struct EaseBounceOut {
    static EaseAction* create(FiniteTimeAction* a) { return new EaseAction(a, Ease::BounceOut); }
};
struct EaseBounceInOut {
    static EaseAction* create(FiniteTimeAction* a) { return new EaseAction(a, Ease::BounceInOut); }
};
struct EaseSineInOut {
    static EaseAction* create(FiniteTimeAction* a) { return new EaseAction(a, Ease::SineInOut); }
};

// Steps every running action once a frame. Actions belong to their node; stopping or removing during a
// step (even the action stepping now) is safe.
class ActionManager {
public:
    ActionManager() = default;
    ActionManager(const ActionManager&) = delete;
    ActionManager& operator=(const ActionManager&) = delete;
    // Lets go of every action (one being stepped lives until its step returns).
    ActionManager& operator=(ActionManager&& other) noexcept;
    ~ActionManager();
    void add(Node* target, Action* action);
    void removeAll(Node* target);
    // Stops the action wherever it runs; one that ended already is left alone. `hint` is the node it is
    // expected on (found there without a search).
    void remove(Action* action, const Node* hint = nullptr);
    void removeByTag(Node* target, int tag);
    Action* getByTag(const Node* target, int tag) const;
    int count(const Node* target) const;
    void update(float dt);
    std::size_t size() const { return entries_.size() - removed_; }
    // Closes up the ended entries now (not during a step, which closes up after itself). The director
    // does it each frame once the frame's released nodes are gone, in the background too.
    void closeUp();
    // Entries in the step list, ended ones not yet closed up included.
    std::size_t listed() const { return entries_.size(); }
    // For removals: starts fetching the node's record, then (a second call) its actions.
    void prefetch(const Node* target) const;
    void prefetchItems(const Node* target) const;

  private:
    void retire(Action* a, bool dropFromNode = true);
    static void letGo(Action* a);
    void closeUpIfSparse() {
        if (removed_ > 32 && removed_ * 2 > entries_.size()) closeUp();
    }
    // In the order added (the order they step); an action that ends is only marked, and the marked ones
    // are closed up after the frame's steps or once they are half the list.
    std::vector<Action*> entries_;
    std::size_t removed_ = 0;
    // The running ones by node, in the order added.
    struct NodeActions {
        Node* node = nullptr;
        SmallList<Action*> running;
    };
    NodeTable<NodeActions> byNode_;
    bool stepping_ = false;
};

}  // namespace engine
