#include "game/scenes/customer/CustomerFigure.h"

#include <algorithm>
#include <array>
#include <initializer_list>
#include <string>

#include "engine/action/Action.h"
#include "engine/scene/Sprite.h"
#include "game/app/GameState.h"
#include "game/kit/Names.h"

namespace game {
namespace {

using engine::Node;
using engine::Sprite;
using engine::Vec2;

// The garments the dress-up figure wears on its body, first to last.
enum class Garment { Top, Bottom, Dress };

struct WearRuleRow {
    std::initializer_list<int> dresses;
    std::initializer_list<Garment> layers;
};

// A dress of the top kind replaces her top and keeps her bottom, and the other way round; dresses 1 and 5
// are worn over her top (and bottom), dresses 11, 14 and 19 alone.
const std::array<WearRuleRow, 5> kWearRule{{
    {{1}, {Garment::Top, Garment::Dress}},
    {{5}, {Garment::Bottom, Garment::Top, Garment::Dress}},
    {{6, 7, 8, 9, 12, 13, 17}, {Garment::Bottom, Garment::Dress}},
    {{11, 14, 19}, {Garment::Dress}},
    {{2, 3, 4, 10, 15, 16, 18}, {Garment::Dress, Garment::Top}},
}};

WearLayer layerOf(Garment g) {
    switch (g) {
        case Garment::Top:
            return {STORE_TOP, RGB_TOP};
        case Garment::Bottom:
            return {STORE_BTM, RGB_BTM};
        case Garment::Dress:
            break;
    }
    return {STORE_WEAR, STORE_RGB};
}

}  // namespace

std::vector<WearLayer> wearLayers(CharWear wear) {
    if (wear == CharWear::Own) return {layerOf(Garment::Bottom), layerOf(Garment::Top)};
    for (const WearRuleRow& row : kWearRule) {
        if (std::find(row.dresses.begin(), row.dresses.end(), STORE_WEAR) == row.dresses.end()) continue;
        std::vector<WearLayer> out;
        for (Garment g : row.layers) out.push_back(layerOf(g));
        return out;
    }
    // A dress number outside the table: the dress alone.
    return {layerOf(Garment::Dress)};
}

int blinkFrameCount(engine::RandomSource& rnd) {
    int frames = 0;
    for (;;) {
        ++frames;
        const int bound = rnd.range(10, 20);
        if (frames >= bound) return frames;
    }
}

void CREATE_CHAR(Node* holder, const CharOptions& options) {
    engine::RandomSource& rnd = engine::random();
    const float w = holder->getContentSize().width;
    const Vec2 head{w / 2, 450};

    // 1. the sway's half period, drawn once per figure
    const float t = 1.0f + static_cast<float>(rnd.fraction());

    // 2. body
    Sprite* body = Sprite::create(numbered("DU_Body_%d.png", STORE_BODY));
    body->setAnchorPoint({0.5f, 0});
    body->setPosition(w / 2, 0);
    body->setTag(kCharBody);
    holder->addChild(body, 1);
    const engine::Size bs = body->getContentSize();

    // 3. shoes by kind
    if (options.shoes && STORE_FACE >= 1 && STORE_FACE <= 6) {
        const char* pattern = isKindB(STORE_FACE) ? "DU_Shoes_B%d.png" : "DU_Shoes_G%d.png";
        Sprite* shoes = Sprite::create(numbered(pattern, STORE_SHOES));
        shoes->setAnchorPoint({0.5f, 0});
        shoes->setPosition(bs.width / 2, 0);
        shoes->setTag(kCharShoes);
        body->addChild(shoes, 0);
    }

    // 4. hair (face 6 only, behind the body) and the face
    Sprite* face = Sprite::create(numbered("DU_Face_%d.png", STORE_FACE));
    if (STORE_FACE == 6) {
        Sprite* hair = Sprite::create(numbered("DU_Hair_%d.png", STORE_FACE));
        hair->setAnchorPoint({0.54f, 0.19f});
        hair->setPosition(head);
        hair->setTag(kCharHair);
        holder->addChild(hair, 0);
        face->setAnchorPoint({0.55f, 0.19f});
    } else {
        face->setAnchorPoint({0.5f, 0});
    }
    face->setPosition(head);
    face->setTag(kCharFace);
    holder->addChild(face, 3);

    // 5. mouth, then eyes, centred on the face
    const engine::Size fs = face->getContentSize();
    Sprite* mouth = Sprite::create(numbered("DU_Mouth_A%d.png", STORE_FACE));
    mouth->setAnchorPoint({0.5f, 0.5f});
    mouth->setPosition(fs.width / 2, fs.height / 2);
    mouth->setTag(kCharMouth);
    face->addChild(mouth, 0);
    const std::string openEyes = numbered("DU_Eyes_A%d.png", STORE_FACE);
    Sprite* eyes = Sprite::create(openEyes);
    eyes->setAnchorPoint({0.5f, 0.5f});
    eyes->setPosition(fs.width / 2, fs.height / 2);
    eyes->setTag(kCharEyes);
    face->addChild(eyes, 0);

    // 6. the blink: N open frames, one closed frame, 0.2 s each, forever
    engine::Animation blink;
    const int open = blinkFrameCount(rnd);
    for (int i = 0; i < open; ++i) blink.addSpriteFrameWithFile(openEyes);
    blink.addSpriteFrameWithFile(numbered("DU_Eyes_B%d.png", STORE_FACE));
    blink.setDelayPerUnit(0.2f);
    eyes->runAction(engine::RepeatForever::create(engine::Animate::create(blink)));

    // 7. the sway of the head
    const float a = swayAngle(STORE_FACE);
    face->runAction(engine::RepeatForever::create(
        engine::Sequence::create({engine::RotateTo::create(t, a), engine::RotateTo::create(t, -a)})));

    // 8. the wear, centred on the body, the last on top
    for (const WearLayer& layer : wearLayers(options.wear)) {
        Sprite* wear = Sprite::create(numbered("DU_Wear_%d.png", layer.picture));
        wear->setAnchorPoint({0.5f, 0.5f});
        wear->setPosition(bs.width / 2, bs.height / 2);
        wear->setColor(paletteTint(layer.tint));
        wear->setTag(kCharWear);
        body->addChild(wear, 0);
    }
}

}  // namespace game
