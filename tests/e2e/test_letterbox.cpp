// Where the device screen sits in windows of every shape, and how window points map back.
#include <gtest/gtest.h>

#include "platform/desktop/Letterbox.h"

namespace {

using platform::fitDevice;

TEST(Letterbox, FitsWithBarsNeverStretchingOrCropping) {
    struct Case {
        float ww, wh, x, y, w, h;
    } cases[] = {
        {768, 1024, 0, 0, 768, 1024},     // exact
        {1536, 1024, 384, 0, 768, 1024},  // wide window: bars left and right
        {768, 2048, 0, 512, 768, 1024},   // tall window: bars top and bottom
        {384, 512, 0, 0, 384, 512},       // smaller, same shape
        {1000, 1000, 125, 0, 750, 1000},
    };
    for (auto& c : cases) {
        auto b = fitDevice({768, 1024}, {c.ww, c.wh});
        EXPECT_FLOAT_EQ(b.x, c.x) << c.ww << "x" << c.wh;
        EXPECT_FLOAT_EQ(b.y, c.y) << c.ww << "x" << c.wh;
        EXPECT_FLOAT_EQ(b.width, c.w) << c.ww << "x" << c.wh;
        EXPECT_FLOAT_EQ(b.height, c.h) << c.ww << "x" << c.wh;
        EXPECT_FLOAT_EQ(b.width / b.height, 768.0f / 1024.0f);
    }
    auto none = fitDevice({768, 1024}, {0, 0});
    EXPECT_EQ(none.width, 0);
}

TEST(Letterbox, WindowPointsMapThroughTheScaling) {
    auto b = fitDevice({768, 1024}, {1000, 1000});  // 750 x 1000 at x 125
    auto p = b.toDevice({125, 0}, {768, 1024});
    EXPECT_FLOAT_EQ(p.x, 0);
    EXPECT_FLOAT_EQ(p.y, 0);
    p = b.toDevice({875, 1000}, {768, 1024});
    EXPECT_FLOAT_EQ(p.x, 768);
    EXPECT_FLOAT_EQ(p.y, 1024);
    p = b.toDevice({500, 500}, {768, 1024});
    EXPECT_FLOAT_EQ(p.x, 384);
    EXPECT_FLOAT_EQ(p.y, 512);
    EXPECT_FALSE(platform::insideDevice(b.toDevice({60, 500}, {768, 1024}), {768, 1024}));  // in a bar
}

}  // namespace
