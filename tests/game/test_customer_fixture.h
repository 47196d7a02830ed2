// The game fixture for the customer, order, dress-up, sewing and collecting scenes: the pictures of the
// resource folder and those the archive brings (as unpacked at start-up), and lookups by picture and text.
#pragma once
#include <algorithm>
#include <cmath>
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

    // Where a speech bubble sits on the canvas, the bubble found by its text: its box, and where its tail
    // points ("Chat_1.png"'s bottom middle, mirrored or not).
    struct BubbleSpot {
        engine::Rect box;
        engine::Vec2 tip;
    };
    static BubbleSpot bubbleSpot(engine::Node* root, const std::string& text) {
        engine::Node* label = findText(root, text);
        if (!label) return {};
        engine::Rect box = label->getParent()->getWorldBoundingBox();
        return {box, {box.midX(), box.minY()}};
    }
    // Checks that a bubble lies on the canvas and, when she speaks it, points at the customer's head: its
    // tip within 30 units of her face and hair and above her face's middle (the body is above the tip).
    void expectBubbleFits(engine::Node* root, const std::string& text, bool hers) const {
        SCOPED_TRACE(text);
        BubbleSpot b = bubbleSpot(root, text);
        ASSERT_GT(b.box.size.width, 0) << "no bubble";
        EXPECT_GE(b.box.minX(), 0);
        EXPECT_LE(b.box.maxX(), 768);
        EXPECT_GE(b.box.minY(), 0);
        EXPECT_LE(b.box.maxY(), 1024);
        if (!hers) return;
        engine::Node* face = findPicture(root, pic("DU_Face_%d.png", game::STORE_FACE));
        ASSERT_NE(face, nullptr);
        engine::Rect head = face->getWorldBoundingBox();
        if (engine::Node* hair = findPicture(root, pic("DU_Hair_%d.png", game::STORE_FACE))) {
            engine::Rect h = hair->getWorldBoundingBox();
            float x0 = std::min(head.minX(), h.minX()), y0 = std::min(head.minY(), h.minY());
            float x1 = std::max(head.maxX(), h.maxX()), y1 = std::max(head.maxY(), h.maxY());
            head = engine::Rect(x0, y0, x1 - x0, y1 - y0);
        }
        float dx = std::max({head.minX() - b.tip.x, 0.0f, b.tip.x - head.maxX()});
        float dy = std::max({head.minY() - b.tip.y, 0.0f, b.tip.y - head.maxY()});
        EXPECT_LE(std::hypot(dx, dy), 30)
            << "the tail points at (" << b.tip.x << ", " << b.tip.y << "), her head is " << head.minX()
            << ".." << head.maxX() << " x " << head.minY() << ".." << head.maxY();
        EXPECT_GE(b.tip.y, face->getWorldBoundingBox().midY()) << "the bubble comes down over her face";
    }
};
