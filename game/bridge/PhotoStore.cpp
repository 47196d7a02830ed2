/*
 * Keeps one process-wide store pointer, null until the host sets it, and only borrows it.
 */
#include "game/bridge/PhotoStore.h"

namespace game {

namespace {
PhotoStore*& current() {
    static PhotoStore* store = nullptr;
    return store;
}
}  // namespace

PhotoStore* photoStore() {
    return current();
}

void setPhotoStore(PhotoStore* store) {
    current() = store;
}

}  // namespace game
