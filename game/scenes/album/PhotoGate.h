// The parental gate in front of what the album lets a grown-up do with a photo (remove it, share it): the
// title screen's gate in its own node. Press the three digits shown, in order, on a four-key pad (the code
// digits and one more, shuffled, no digit twice); a right code runs the action and closes the gate 0.5 s
// later, a wrong key closes it after 0.5 s, no right key within 5 s closes it, and so does a touch outside
// the panel. While open it takes every touch. It removes itself when closed.
#pragma once
#include <functional>
#include <vector>

#include "engine/scene/Button.h"
#include "engine/scene/Sprite.h"

namespace game {

class PhotoGate : public engine::Node {
  public:
    // Opens over `parent` (a full-screen node) with the panel's bottom-right corner at `corner`.
    static PhotoGate* open(engine::Node* parent, engine::Vec2 corner, std::function<void()> passed);
    using engine::Node::init;
    bool init(engine::Vec2 corner, std::function<void()> passed);
    const char* typeName() const override { return "Node"; }

    // For tests: the code (its first three digits) and the keys.
    const std::vector<int>& digitOrder() const { return digitOrder_; }
    const std::vector<engine::Button*>& keys() const { return keys_; }
    engine::Sprite* panel() const { return panel_; }
    void close();

  private:
    void keyPressed(int index);

    std::function<void()> passed_;
    std::vector<int> digitOrder_;
    std::vector<engine::Button*> keys_;
    int progress_ = 0;
    engine::Sprite* panel_ = nullptr;
    bool closed_ = false;
};

}  // namespace game
