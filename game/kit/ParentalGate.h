// The parental gate in front of what only a grown-up may do (rate the game, more games, the grown-ups'
// corner, remove or share a photo). Press the three digits shown, in order, on a four-key pad (the code
// digits and one more, shuffled, no digit twice); a right code runs `passed` at once and closes the gate 0.5
// s later, a wrong key closes it after 0.5 s, no right key within 5 s closes it, and so does a touch outside
// the panel. It removes itself when closed, then runs `closed` with whether the code was right.
#pragma once
#include <functional>
#include <vector>

#include "engine/scene/Button.h"
#include "engine/scene/Sprite.h"

namespace game {

class ParentalGate : public engine::Node {
  public:
    struct Hooks {
        std::function<void()> passed;            // the third right key, at once
        std::function<void(bool right)> closed;  // once the gate has gone, so it may remove what lay under it
        // Runs `action` once the gate has gone, if the code was right.
        static Hooks onceClosed(std::function<void()> action) {
            return {nullptr, [action = std::move(action)](bool right) {
                        if (right && action) action();
                    }};
        }
    };
    // Opens over `parent` (a full-screen node) with the panel's right edge at `from`: upwards from a point in
    // the lower half of the screen, downwards from one above. With `takesEveryTouch` the gate claims every
    // touch while open; without, the parent passes its touches on to closeIfOutside.
    static ParentalGate* open(engine::Node* parent, engine::Vec2 from, Hooks hooks,
                              bool takesEveryTouch = true);
    using engine::Node::init;
    bool init(engine::Vec2 from, Hooks hooks, bool takesEveryTouch);
    const char* typeName() const override { return "Node"; }

    // A touch (in world space) outside the panel closes the gate.
    void closeIfOutside(engine::Vec2 world);
    void close();

    // For tests: the code (its first three digits) and the keys.
    const std::vector<int>& digitOrder() const { return digitOrder_; }
    const std::vector<engine::Button*>& keys() const { return keys_; }
    engine::Sprite* panel() const { return panel_; }

  private:
    void keyPressed(int index);

    Hooks hooks_;
    std::vector<int> digitOrder_;
    std::vector<engine::Button*> keys_;
    int progress_ = 0;
    engine::Sprite* panel_ = nullptr;
    bool closed_ = false;
};

}  // namespace game
