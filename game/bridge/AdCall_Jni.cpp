/*
 * Forwards three argument-free calls to the host activity through Host::callStatic() and ignores
 * its result, so an unregistered method is passed over silently.
 */
#include "game/bridge/AdCall_Jni.h"

#include "game/bridge/Host.h"

namespace game {

void AdCall_Jni::BackButtonClicked() {
    Host::callStatic(kHostActivityClass, "BackButtonClicked", "()V");
}

void AdCall_Jni::RateGame() {
    Host::callStatic(kHostActivityClass, "openRateGame", "()V");
}

void AdCall_Jni::MoreGame() {
    Host::callStatic(kHostActivityClass, "OpenMoreGame", "()V");
}

}  // namespace game
