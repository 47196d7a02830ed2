// Drawing only what changed, as the null renderer hears it: which areas a frame draws again, what it
// draws there, what an opaque picture hides, and the table of picture areas the damage is cut to.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "EngineFixture.h"
#include "LogCapture.h"
#include "engine/render/Damage.h"
#include "engine/resources/Resources.h"
#include "engine/scene/ClippingNode.h"
#include "engine/scene/Label.h"
#include "engine/scene/Sprite.h"

using namespace engine;

namespace {

// A PNG header of that size (the engine reads only the header).
void writePng(const std::string& path, int w, int h) {
    unsigned char head[24] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
    for (int i = 0; i < 4; ++i) {
        head[16 + i] = static_cast<unsigned char>(w >> (24 - 8 * i));
        head[20 + i] = static_cast<unsigned char>(h >> (24 - 8 * i));
    }
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(head), sizeof head);
}

// The smallest rectangle holding all of them.
PixelRect hull(const std::vector<PixelRect>& areas) {
    PixelRect all;
    for (const auto& r : areas) all = all.unite(r);
    return all;
}

std::string str(const PixelRect& r) {
    std::string s = "[";
    for (int v : {r.x0, r.y0, r.x1, r.y1}) s += std::to_string(v) += ',';
    s.back() = ']';
    return s;
}

class DamageTest : public EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        dir_ = std::filesystem::temp_directory_path() / ("damage-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir_);
        writePng((dir_ / "box.png").string(), 100, 50);
        writePng((dir_ / "wall.png").string(), 768, 1024);  // opaque all over
        writePng((dir_ / "dot.png").string(), 200, 200);    // clear but for 20 x 20 in its middle
        writePng((dir_ / "sheet.png").string(), 400, 400);  // opaque all over
        writePng((dir_ / "cloth.png").string(), 200, 200);  // opaque, of upright stripes but at its edges
        std::ofstream(dir_ / Resources::kAreaTable) << "# test pictures\n"
                                                       "wall.png 0 0 768 1024 0 0 768 1024\n"
                                                       "dot.png 90 90 20 20 0 0 0 0\n"
                                                       "sheet.png 0 0 400 400 0 0 400 400\n"
                                                       "cloth.png 0 0 200 200 0 0 200 200 10 10 180 180\n";
        Resources::instance().setSearchPaths({dir_.string()});
        Director::instance().setRenderer(&r);
    }
    void TearDown() override {
        Director::instance().setRenderer(nullptr);
        EngineTest::TearDown();
        std::filesystem::remove_all(dir_);
    }
    Sprite* sprite(const char* picture, float x, float y, int z = 0) {
        Sprite* s = Sprite::create(picture);
        s->setPosition(x, y);
        scene->addChild(s, z);
        return s;
    }
    std::filesystem::path dir_;
    NullRenderer r;
};

TEST_F(DamageTest, AStillFrameDrawsNothing) {
    sprite("box.png", 200, 300);
    Label* l = Label::createWithSystemFont("hello", "", 20);
    l->setPosition(400, 400);
    scene->addChild(l);
    frames(1);
    EXPECT_TRUE(r.measure.whole);
    EXPECT_EQ(r.quads, 1u);
    frames(3);
    EXPECT_FALSE(r.measure.whole);
    EXPECT_EQ(r.measure.damaged, 0);
    EXPECT_EQ(r.measure.filled, 0);
    EXPECT_TRUE(r.areas.empty());
    EXPECT_EQ(r.quads + r.texts, 0u);
}

// A sprite of 100 x 50 at (200, 300) covers x 150..250, y 275..325, and a pixel more on every side.
TEST_F(DamageTest, AChangeDamagesTheOldAndNewBoxOfWhatChangedAndNothingElse) {
    const PixelRect at{149, 274, 251, 326};
    const struct {
        const char* what;
        std::function<void(Sprite*, Sprite*)> change;  // the sprite, one lying over it
        PixelRect damage;
    } cases[] = {
        {"moved", [](Sprite* s, Sprite*) { s->setPositionX(240); }, {149, 274, 291, 326}},
        {"tinted",
         [](Sprite* s, Sprite*) {
             s->setColor({255, 0, 0});
         },
         at},
        {"faded", [](Sprite* s, Sprite*) { s->setOpacity(100); }, at},
        {"hidden", [](Sprite* s, Sprite*) { s->setVisible(false); }, at},
        {"removed", [](Sprite* s, Sprite*) { s->removeFromParent(); }, at},
        {"turned", [](Sprite* s, Sprite*) { s->setRotation(90); }, {149, 249, 251, 351}},
        {"brought on top", [](Sprite* s, Sprite*) { s->setLocalZOrder(5); }, at},
        {"flipped", [](Sprite* s, Sprite*) { s->setFlippedX(true); }, at},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        scene->removeAllChildren();
        Sprite* s = sprite("box.png", 200, 300);
        Sprite* over = sprite("box.png", 230, 310, 1);
        sprite("box.png", 600, 900);  // far away, never drawn again
        frames(2);
        c.change(s, over);
        frames(1);
        EXPECT_EQ(str(hull(r.areas)), str(c.damage));
        EXPECT_LE(r.quads, 2u);  // the sprite and the one over it, at most
        frames(1);
        EXPECT_TRUE(r.areas.empty());
    }
}

TEST_F(DamageTest, ADrawIsCutToWhereItsPictureShowsAndToItsClip) {
    Sprite* dot = sprite("dot.png", 300, 300);  // shows 290..310
    frames(2);
    dot->setPosition(400, 300);
    frames(1);
    ASSERT_EQ(r.areas.size(), 2u);  // far apart: two areas
    EXPECT_EQ(str(hull(r.areas)), str({289, 289, 411, 311}));
    EXPECT_EQ(r.measure.damaged, 2 * 22 * 22);

    // a clip's content changes only inside its mask
    scene->removeAllChildren();
    Sprite* mask = Sprite::create("box.png");
    mask->setPosition(200, 300);
    ClippingNode* clip = ClippingNode::create(mask);
    scene->addChild(clip);
    Sprite* inside = Sprite::create("wall.png");
    inside->setPosition(384, 512);
    clip->addChild(inside);
    frames(2);
    inside->setColor({0, 255, 0});
    frames(1);
    EXPECT_EQ(str(hull(r.areas)), str({149, 274, 251, 326}));
    mask->setPositionX(240);  // the mask moves: the content where it was and where it is
    frames(1);
    EXPECT_EQ(str(hull(r.areas)), str({149, 274, 291, 326}));
}

// A cloth of 200 x 200 at (300, 400) covers x 200..400, y 300..500; its stripes x 210..390, y 310..490.
TEST_F(DamageTest, AStripedPictureSlidingUpOrDownIsDrawnAgainOnlyAtItsEdges) {
    const struct {
        const char* what;
        std::function<void(Sprite*)> change;
        bool middle;  // its middle is drawn again
    } cases[] = {
        {"slid up", [](Sprite* s) { s->setPositionY(403.5f); }, false},
        {"slid down past its stripes' height", [](Sprite* s) { s->setPositionY(100); }, true},
        {"moved sideways", [](Sprite* s) { s->setPositionX(302); }, true},
        {"slid and tinted",
         [](Sprite* s) {
             s->setPositionY(403.5f);
             s->setColor({255, 0, 0});
         },
         true},
        {"slid and turned",
         [](Sprite* s) {
             s->setPositionY(403.5f);
             s->setRotation(1);
         },
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        scene->removeAllChildren();
        Sprite* cloth = sprite("cloth.png", 300, 400);
        Sprite* dot = sprite("dot.png", 300, 400, 1);  // on the cloth's middle, still
        frames(2);
        c.change(cloth);
        frames(1);
        bool middle = std::any_of(r.areas.begin(), r.areas.end(),
                                  [](const PixelRect& a) { return a.contains({290, 390, 310, 410}); });
        EXPECT_EQ(middle, c.middle);
        if (!c.middle) {
            EXPECT_LT(r.measure.damaged, 200 * 200 / 3);
        }
        frames(1);
        EXPECT_TRUE(r.areas.empty());
        dot->setOpacity(100);  // what lies on it still damages its own box
        frames(1);
        EXPECT_EQ(str(hull(r.areas)), str({289, 389, 311, 411}));
    }
}

// A thin change along an opaque picture's edge, where the picture covers only a row or two of it, is drawn
// whole: an empty piece would leave the backend clearing whatever area it drew before.
TEST_F(DamageTest, AChangeAlongAnOpaqueEdgeIsNeverCutIntoAnEmptyPiece) {
    sprite("sheet.png", 400, 400);  // opaque 200..600 either way
    Sprite* line = sprite("box.png", 400, 600, 1);
    line->setScaleY(0.02f);  // one unit high: its box is rows 598..602, half of them on the sheet
    frames(2);
    line->setColor({255, 0, 0});
    frames(1);
    ASSERT_FALSE(r.areas.empty());
    for (const PixelRect& a : r.areas) EXPECT_FALSE(a.empty()) << str(a);
    EXPECT_EQ(str(hull(r.areas)), str({349, 598, 451, 602}));
}

TEST_F(DamageTest, WhatAnOpaquePictureHidesIsNotDrawn) {
    Sprite* under = sprite("box.png", 200, 300);
    sprite("wall.png", 384, 512, 1);
    Sprite* top = sprite("box.png", 500, 500, 2);
    frames(1);
    EXPECT_TRUE(r.measure.whole);
    EXPECT_EQ(r.quads, 2u);  // the wall and what lies on it
    under->setPositionX(220);
    frames(1);
    EXPECT_TRUE(r.areas.empty()) << "a change under the wall shows nowhere";
    top->setOpacity(128);
    frames(1);
    EXPECT_EQ(r.areas.size(), 1u);
    EXPECT_EQ(r.clears, 0u) << "the wall covers the area: nothing to clear";
    EXPECT_EQ(r.quads, 2u);

    Director::instance().setFullRedraw(true);  // the reference draws everything
    frames(1);
    EXPECT_TRUE(r.measure.whole);
    EXPECT_EQ(r.quads, 3u);
    Director::instance().setFullRedraw(false);
}

TEST_F(DamageTest, WhatAnOpaquePictureHidesOfAPictureReachingPastItIsNotDrawn) {
    sprite("wall.png", 384, 512);
    Sprite* sheet = sprite("sheet.png", 384, 400, 1);
    frames(1);
    sheet->setPositionX(404);  // the wall shows again only in the strip the sheet leaves and round its edge
    frames(1);
    ASSERT_FALSE(r.measure.whole);
    const double sheetArea = 400.0 * 400.0;
    EXPECT_GT(r.measure.filled, sheetArea);
    EXPECT_LT(r.measure.filled, r.measure.damaged + 0.1 * sheetArea)
        << "the wall is drawn under the sheet (" << r.measure.filled << " pixels for " << r.measure.damaged
        << ")";
    EXPECT_GT(r.areas.size(), 1u) << "the area is drawn in pieces round the sheet";
}

// A fade darkens what the scenes draw, frame by frame: only their pictures are drawn again (the empty
// screen stays black), and the outgoing scene's place is cleared when the empty incoming one shows.
TEST_F(DamageTest, AFadeDrawsAgainOnlyWhatTheScenesShow) {
    sprite("box.png", 200, 300);
    frames(2);
    Director::instance().replaceScene(Scene::create(), 0.5f);
    std::string box;
    for (int i = 0; i < 30; ++i) {
        frames(1);
        EXPECT_FALSE(r.measure.whole) << "frame " << i << " of the fade";
        EXPECT_EQ(r.solids, 0u) << "frame " << i;
        if (i == 0) box = str(hull(r.areas));
        if (i < 14) {
            EXPECT_EQ(str(hull(r.areas)), box) << "frame " << i << " darkens the box";
        }
    }
    EXPECT_NE(box, str({}));
    frames(1);
    EXPECT_FALSE(r.measure.whole);
    EXPECT_TRUE(r.areas.empty());
}

// A backend whose pixels are older than the last frame gets the damage of the frames it missed too.
TEST_F(DamageTest, ABackBufferOfAnOlderFrameGetsWhatChangedSince) {
    struct Aged : NullRenderer {
        int age = 2;
        DrawSurface surface() override { return {0, 0, 0, age}; }
    } aged;
    Director::instance().setRenderer(&aged);
    Sprite* a = sprite("dot.png", 100, 100);
    Sprite* b = sprite("dot.png", 600, 900);
    frames(3);
    a->setPositionX(101);
    frames(1);
    b->setPositionX(601);
    frames(1);
    EXPECT_FALSE(aged.measure.whole);
    EXPECT_EQ(aged.areas.size(), 2u) << "this frame's change and the one before";
    frames(1);
    EXPECT_EQ(str(hull(aged.areas)), str({589, 889, 612, 911})) << "only the last frame's change";
    aged.age = 0;  // unknown: everything
    frames(1);
    EXPECT_TRUE(aged.measure.whole);
    aged.age = 9;  // older than the frames kept
    frames(1);
    EXPECT_TRUE(aged.measure.whole);
    Director::instance().setRenderer(&r);
    frames(1);
    EXPECT_TRUE(r.measure.whole) << "another renderer starts whole";
}

// A burst of stars over the whole screen, one of which moves: the stars are drawn again where they lie,
// not over the box of them all.
TEST(DamageAreas, ManyQuadsSpreadWideDamageWhereTheyLie) {
    auto quad = [](float x, float y) {
        Vec2 p[4] = {{x, y}, {x + 10, y}, {x, y + 10}, {x + 10, y + 10}};
        std::vector<QuadVertex> v;
        for (int i = 0; i < 4; ++i) v.push_back({p[i], {float(i & 1), float(i < 2)}, {255, 255, 255, 255}});
        return v;
    };
    NullRenderer backend;
    DamageTracker tracker;
    for (float moved : {100.f, 100.f, 105.f}) {
        std::vector<QuadVertex> stars;
        for (auto at : {std::pair{moved, 100.f}, {650.f, 100.f}, {100.f, 900.f}, {650.f, 900.f}}) {
            auto q = quad(at.first, at.second);
            stars.insert(stars.end(), q.begin(), q.end());
        }
        tracker.begin(backend, {768, 1024});
        tracker.drawQuads(nullptr, stars.data(), 4, BlendFunc::additive());
        tracker.finish();
    }
    EXPECT_FALSE(backend.measure.whole);
    EXPECT_EQ(backend.measure.damaged, 17 * 12 + 3 * 12 * 12);  // the moved star's old and new box, the rest
}

TEST(DamageAreas, NearbyAreasMergeAndFarOnesStayApart) {
    const struct {
        std::vector<PixelRect> in;
        std::size_t most;
        std::vector<PixelRect> out;
    } cases[] = {
        {{{0, 0, 10, 10}, {5, 5, 15, 15}}, 8, {{0, 0, 15, 15}}},
        {{{0, 0, 10, 10}, {100, 100, 110, 110}}, 8, {{0, 0, 10, 10}, {100, 100, 110, 110}}},
        {{{0, 0, 10, 10}, {10, 0, 20, 10}}, 8, {{0, 0, 20, 10}}},
        {{{0, 0, 10, 10}, {100, 0, 110, 10}, {500, 500, 510, 510}},
         2,
         {{0, 0, 110, 10}, {500, 500, 510, 510}}},
        {{{0, 0, 0, 10}, {3, 3, 4, 4}}, 8, {{3, 3, 4, 4}}},
    };
    for (const auto& c : cases) EXPECT_EQ(mergeAreas(c.in, c.most), c.out);
}

TEST(PictureAreas, TheTableGivesEachPictureItsAreasAndSkipsBadLines) {
    auto dir = std::filesystem::temp_directory_path() / ("areas-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    // Every line but the first is skipped: of the wrong form, or naming rectangles that do not lie inside
    // the 64 x 32 picture (also when the numbers overflow a sum).
    const std::vector<std::string> skipped = {
        "b.png 1 2 3",
        "c.png 0 0 64 32 0 0 65 32",
        "d.png 0 0 64 32 0 0 64 32 1 1 20",
        "e.png 2147483647 0 2147483647 32 0 0 0 0",
        "f.png 0 0 64 32 2147483000 2147483000 2147483000 2147483000",
        "g.png 0 0 64 32 0 0 0 0 1 1 2147483647 2147483647",
        "h.png 0 0 64 32 0 0 0 0 1 1 1 99999999999",
        "i.png 0 0 64 32 0 0 0 0 -1 1 1 1",
        "j.png 0 0 64 32 0 0 0 0 1 1 1 1x",
    };
    std::ofstream table(dir / Resources::kAreaTable);
    table << "a.png 4 2 50 20 10 5 30 10 11 6 20 8\n";
    for (const auto& line : skipped) table << line << "\n";
    table.close();
    writePng((dir / "a.png").string(), 64, 32);
    for (const auto& line : skipped) writePng((dir / line.substr(0, 5)).string(), 64, 32);
    gLog.clear();
    setLogSink(&capture);
    auto& res = Resources::instance();
    res.setSearchPaths({dir.string()});
    const Texture* a = res.texture("a.png");
    EXPECT_EQ((std::vector<int>{a->visibleX, a->visibleY, a->visibleWidth, a->visibleHeight, a->opaqueX,
                                a->opaqueY, a->opaqueWidth, a->opaqueHeight, a->columnsX, a->columnsY,
                                a->columnsWidth, a->columnsHeight}),
              (std::vector<int>{4, 2, 50, 20, 10, 5, 30, 10, 11, 6, 20, 8}));
    for (const auto& line : skipped) {  // the whole picture, as one the table does not name
        const Texture* t = res.texture(line.substr(0, 5));
        EXPECT_EQ((std::vector<int>{t->visibleX, t->visibleY, t->visibleWidth, t->visibleHeight, t->opaqueWidth,
                                    t->columnsWidth}),
                  (std::vector<int>{0, 0, 64, 32, 0, 0}))
            << line;
    }
    setLogSink(nullptr);
    // one line each, naming the table and the line
    ASSERT_EQ(gLog.size(), skipped.size());
    for (std::size_t i = 0; i < skipped.size(); ++i) {
        std::string where = (dir / Resources::kAreaTable).string() + " line " + std::to_string(i + 2);
        EXPECT_EQ(std::count_if(gLog.begin(), gLog.end(),
                                [&](const std::string& m) { return m.find(where + ":") == 0 || m.find(where + " ") == 0; }),
                  1)
            << skipped[i];
    }
    std::filesystem::remove_all(dir);
}

}  // namespace
