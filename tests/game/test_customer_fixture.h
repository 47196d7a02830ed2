// The game fixture for the customer, order, dress-up, sewing and collecting scenes: the pictures of the
// resource folder and those the archive brings (as unpacked at start-up), and lookups by picture and text.
#pragma once
#include <cstdio>
#include <string>

#include "tests/game/GameFixture.h"

// A picture name from a printf pattern with one or two numbers, e.g. pic("DU_Body_%d.png", 3).
inline std::string pic(const char* pattern, int a, int b = -1) {
    char buf[64];
    if (b < 0)
        std::snprintf(buf, sizeof buf, pattern, a);
    else
        std::snprintf(buf, sizeof buf, pattern, a, b);
    return buf;
}

class CustomerSceneTest : public GameSceneTest {
  protected:
    CustomerSceneTest()
        : GameSceneTest({STITCHLOFT_BINARY_DIR "/resources/", STITCHLOFT_BINARY_DIR "/archive_src/"}) {}

    // Runs `scene` as the first scene and returns it.
    template <class T>
    T* start(T* scene) {
        engine::Director::instance().runWithScene(scene);
        return scene;
    }

    static engine::Node* findPicture(engine::Node* root, const std::string& picture) {
        return find(root, [&](engine::Node* n) { return n->dumpPicture() == picture; });
    }
    static engine::Node* findText(engine::Node* root, const std::string& text) {
        return find(root, [&](engine::Node* n) { return n->dumpText() && *n->dumpText() == text; });
    }
};
