// The parent's corner, reached from the title screen through the parental gate: one big picture toggle for
// each of the grown-ups' settings (the assist mode; sound effects, music and voices), on a wooden board. A
// tap flips a toggle and keeps the choice in the store at once; Back returns to the title. The toggles are
// the rows of one table (Parent_Corner.cpp), laid out two to a row, so a later setting is one more row.
#pragma once
#include <vector>

#include "engine/scene/Button.h"
#include "game/kit/PlayScene.h"
#include "game/kit/SceneFactory.h"

namespace game {

class Parent_Corner : public PlayScene {
  public:
    static engine::Scene* scene() { return makeLayerScene<Parent_Corner>("Parent_Corner"); }
    static Parent_Corner* create() { return createInstance<Parent_Corner>(); }
    bool init() override;

    // One toggle: its pictures ("<picture>_1.png" on, "_2.png" off), its words and the value it switches.
    struct Toggle {
        const char* picture;
        const char* words;
        int* value;
    };
    static const std::vector<Toggle>& toggles();

    // For tests: the toggle buttons in table order.
    const std::vector<engine::Button*>& toggleButtons() const { return buttons_; }

  private:
    void flip(std::size_t index);
    void showToggle(std::size_t index);

    std::vector<engine::Button*> buttons_;
};

}  // namespace game
