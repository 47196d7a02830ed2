// The cutting scene driven headless on the game fixture: the scene's pictures, and helpers that put a tool's
// working point on a point of the cloth and do the tasks of the desk.
#pragma once
#include <string>
#include <vector>

#include "game/scenes/cutting/Cloth_Cutting.h"
#include "tests/game/GameFixture.h"

class CuttingTest : public GameSceneTest {
  protected:
    using Vec2 = engine::Vec2;

    // Builds the cutting scene for `dress` in `colour` and runs it.
    void open(int dress, int colour = 3) {
        game::STORE_WEAR = dress;
        game::STORE_RGB = colour;
        engine::Scene* s = game::Cloth_Cutting::scene();
        engine::Director::instance().runWithScene(s);
        cut = dynamic_cast<game::Cloth_Cutting*>(s->getChildren().front());
        ASSERT_NE(cut, nullptr);
        cloth = static_cast<engine::Sprite*>(picture("CC_Main_Cloth_1.png"));
        ASSERT_NE(cloth, nullptr);
        frames(1);
    }
    const game::cutting::DressCut& tables() const { return cut->dressTables(); }

    // --- the scene's pictures
    using GameSceneTest::find;
    engine::Node* find(const std::function<bool(engine::Node*)>& pred) const { return find(running(), pred); }
    std::vector<engine::Node*> all(const std::string& pic) const {
        std::vector<engine::Node*> nodes, out;
        engine::Director::instance().getRunningScene()->collectDrawOrder(nodes);
        for (auto* n : nodes)
            if (n->dumpPicture() == pic) out.push_back(n);
        return out;
    }
    engine::Node* picture(const std::string& pic) const {
        return find([&](engine::Node* n) { return n->dumpPicture() == pic; });
    }
    engine::Node* deskTool(int t) const { return picture("CC_Tool_Desk_" + std::to_string(t) + ".png"); }
    engine::Node* liftedTool(int t) const {
        engine::Node* n = picture("CC_Tool_Up_" + std::to_string(t) + ".png");
        if (!n && t == 5)
            n = find([](engine::Node* x) { return x->dumpPicture().rfind("CC_Tool_Up_5_", 0) == 0; });
        return n;
    }
    engine::Node* piece(int i) const {
        return picture("DC_Cloth_Cut_" + std::to_string(game::STORE_WEAR) + "_" + std::to_string(i + 1) +
                       ".png");
    }
    engine::Node* line(int j) const {
        return picture("DC_Cloth_Line_" + std::to_string(game::STORE_WEAR) + "_" + std::to_string(j + 1) +
                       ".png");
    }
    static Vec2 middle(const engine::Rect& r) {
        return {r.minX() + r.size.width / 2, r.minY() + r.size.height / 2};
    }
    // The middle of a node on screen.
    static Vec2 onScreen(const engine::Node* n) { return middle(n->getWorldBoundingBox()); }

    // The touch point that puts tool `t`'s working point on cloth point `p`.
    Vec2 working(int t, Vec2 p) const {
        static const Vec2 kOffsets[6] = {{}, {-50, 130}, {0, 80}, {-70, 80}, {0, -100}, {0, 120}};
        return cloth->convertToWorldSpace(p - kOffsets[t]);
    }
    static Vec2 vec(game::cutting::CutPoint p) { return {p.x, p.y}; }

    // The middle of the cloth, in the cloth's own coordinates.
    Vec2 clothMiddle() const {
        return {cloth->getContentSize().width / 2, cloth->getContentSize().height / 2};
    }

    // --- whole tasks
    // Rubs `moves` moves of tool 1 or 2 over the cloth, in one touch.
    void rub(int tool, int moves) {
        down(onScreen(deskTool(tool)));
        for (int i = 0; i < moves; ++i)
            move(working(tool, clothMiddle() + Vec2(static_cast<float>(i % 7), 0)));
        up(working(tool, clothMiddle()));
    }
    // Sprays, irons and waits for the desk change to end.
    void sprayAndIron() {
        rub(1, game::Cloth_Cutting::RUB_MOVES);
        rub(2, game::Cloth_Cutting::RUB_MOVES);
        wait(2.05);
    }
    // Reaches the first dot with the tool from the desk (3 or 5) and lets go.
    void firstDot(int tool, Vec2 first) {
        down(onScreen(deskTool(tool)));
        move(working(tool, first));
        up(working(tool, first));
    }
    // Picks the tool up from the cloth and traces `points` from `from` until the step ends (the tool is put
    // down) or `to` is passed; lets go.
    void trace(int tool, const std::vector<game::cutting::CutPoint>& points, int from, int to) {
        const int phase = tool * 100 + 1;
        down(onScreen(liftedTool(tool)));
        ASSERT_EQ(cut->activeTool(), phase) << "the tool on the cloth was not picked up";
        for (int i = from; i <= to; ++i) {
            move(working(tool, vec(points[i])));
            if (cut->activeTool() != phase) break;
        }
        up(working(tool, vec(points[to])));
    }
    // Traces the whole outline with the pen.
    void penTask() {
        const auto& d = tables();
        firstDot(3, vec(d.outline[0]));
        for (int k = 1; k <= d.K; ++k) trace(3, d.outline, d.s[k - 1] + 1, d.s[k]);
    }
    void pinTask() {
        const auto& d = tables();
        for (const auto& p : d.pinPoints) {
            down(onScreen(deskTool(4)));
            move(working(4, vec(p)));
            up(working(4, vec(p)));
        }
    }
    // Cuts the whole path, waiting out the second after each waste piece.
    void cutTask() {
        const auto& d = tables();
        firstDot(5, vec(d.cut[0]));
        for (int k = 1; k <= d.K; ++k) {
            trace(5, d.cut, d.c[k - 1] + 1, d.c[k]);
            wait(1.05);
        }
    }

    game::Cloth_Cutting* cut = nullptr;
    engine::Sprite* cloth = nullptr;
};
