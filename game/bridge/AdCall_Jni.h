// The game's calls into the host activity for the back key and the two outside pages.
#pragma once

namespace game {

class AdCall_Jni {
  public:
    // "BackButtonClicked" "()V": the back key on the title screen.
    static void BackButtonClicked();
    // "openRateGame" "()V": the rating page, after a passed parental gate.
    static void RateGame();
    // "OpenMoreGame" "()V": the more-games page, after a passed parental gate.
    static void MoreGame();
};

}  // namespace game
