// The cutting tables of the nineteen dresses, as plain data: the five counts of each dress, its outline
// points, where the scissors start, its edge cuts and its pin points. Everything else about the cutting (the
// closed outline, the scissors path, the pieces and lines) is derived from these. No engine types, so the
// cutting scene, the tests and the picture generator share the one copy.
//
// All points are in the cutting cloth's own coordinates: origin at the bottom-left corner of the cloth
// picture ("CC_Main_Cloth_1.png"), y up, canvas units; every point lies inside the cloth frame below.
// Dresses are numbered 1 to 19 (STORE_WEAR); the arrays are indexed by dress - 1.
#pragma once
#include <array>
#include <cstddef>
#include <span>

namespace game {

// A point of the cutting tables, in the cloth's coordinates.
struct CuttingPoint {
    int x;
    int y;
};

// An edge cut: the scissors go from outline point `outlineIndex` (a corner of the outline) out to `edge`,
// a point near the border of the cloth, and back the same way.
struct EdgeCut {
    int outlineIndex;
    CuttingPoint edge;
};

// The five counts of a dress: outline dots n (the listed points plus the closing point, which repeats
// point 0), pins, cut dots (1 + n + 2(K - 1)), pieces (K + 1: the pattern piece and K waste pieces) and
// lines (2K: K outline lines and K edge lines).
struct CuttingCounts {
    int outlineDots;
    int pins;
    int cutDots;
    int pieces;
    int lines;
};

inline constexpr int kCuttingDresses = 19;

// The cloth frame every point lies in; the cloth, piece, line and outline pictures are drawn at this size.
inline constexpr int kCuttingClothWidth = 700;
inline constexpr int kCuttingClothHeight = 760;

// clang-format off
// The counts by dress.
inline constexpr std::array<CuttingCounts, 19> kCuttingCounts{{
    {16, 7, 25, 6, 10}, {15, 5, 24, 6, 10}, {13, 5, 22, 6, 10}, {16, 5, 25, 6, 10}, {17, 5, 24, 5, 8},
    {20, 5, 31, 7, 12}, {20, 5, 31, 7, 12}, {20, 5, 31, 7, 12}, {19, 5, 30, 7, 12}, {19, 5, 30, 7, 12},
    {20, 5, 31, 7, 12}, {20, 5, 31, 7, 12}, {20, 5, 31, 7, 12}, {15, 5, 24, 6, 10}, {15, 5, 24, 6, 10},
    {15, 5, 24, 6, 10}, {17, 5, 26, 6, 10}, {17, 5, 24, 5, 8}, {18, 5, 25, 5, 8}
}};

namespace cutting_data {

inline constexpr std::array<CuttingPoint, 15> kOutline1{{
    {238, 690}, {272, 692}, {266, 400}, {429, 400}, {423, 690}, {456, 690}, {476, 404}, {495, 340},
    {515, 81}, {361, 82}, {348, 185}, {335, 82}, {180, 80}, {200, 341}, {220, 405}
}};
inline constexpr std::array<CuttingPoint, 14> kOutline2{{
    {137, 578}, {358, 566}, {551, 582}, {582, 450}, {611, 309}, {597, 220}, {493, 174}, {360, 194},
    {351, 243}, {333, 195}, {203, 175}, {98, 224}, {82, 309}, {112, 450}
}};
inline constexpr std::array<CuttingPoint, 12> kOutline3{{
    {139, 592}, {347, 578}, {557, 592}, {582, 395}, {581, 267}, {565, 175}, {364, 189}, {347, 381},
    {321, 181}, {119, 186}, {114, 265}, {117, 433}
}};
inline constexpr std::array<CuttingPoint, 15> kOutline4{{
    {191, 630}, {348, 642}, {482, 628}, {514, 472}, {508, 282}, {488, 129}, {378, 128}, {367, 275},
    {346, 420}, {325, 275}, {298, 120}, {209, 124}, {187, 201}, {180, 338}, {175, 499}
}};
inline constexpr std::array<CuttingPoint, 16> kOutline5{{
    {223, 641}, {290, 654}, {349, 453}, {403, 653}, {475, 644}, {466, 559}, {494, 464}, {504, 331},
    {542, 181}, {426, 101}, {353, 181}, {260, 106}, {152, 187}, {184, 324}, {202, 467}, {228, 554}
}};
inline constexpr std::array<CuttingPoint, 19> kOutline6{{
    {286, 623}, {307, 596}, {354, 572}, {392, 594}, {411, 622}, {487, 601}, {539, 532}, {566, 458},
    {483, 447}, {502, 295}, {498, 146}, {361, 132}, {226, 142}, {186, 190}, {208, 321}, {223, 448},
    {128, 456}, {154, 522}, {206, 597}
}};
inline constexpr std::array<CuttingPoint, 19> kOutline7{{
    {283, 611}, {305, 578}, {349, 559}, {384, 575}, {407, 611}, {490, 583}, {545, 517}, {576, 441},
    {485, 428}, {490, 295}, {506, 164}, {356, 146}, {205, 161}, {203, 280}, {209, 429}, {180, 381},
    {115, 441}, {150, 524}, {211, 591}
}};
inline constexpr std::array<CuttingPoint, 19> kOutline8{{
    {279, 627}, {301, 591}, {348, 572}, {389, 592}, {404, 627}, {492, 602}, {556, 531}, {594, 442},
    {493, 428}, {502, 279}, {516, 148}, {362, 129}, {191, 151}, {191, 282}, {200, 430}, {178, 393},
    {95, 450}, {134, 529}, {198, 602}
}};
inline constexpr std::array<CuttingPoint, 18> kOutline9{{
    {284, 616}, {349, 564}, {411, 616}, {533, 534}, {583, 396}, {607, 262}, {524, 240}, {476, 436},
    {492, 200}, {375, 141}, {345, 222}, {314, 141}, {195, 201}, {215, 438}, {166, 238}, {82, 264},
    {113, 410}, {168, 554}
}};
inline constexpr std::array<CuttingPoint, 18> kOutline10{{
    {188, 628}, {344, 631}, {507, 628}, {512, 567}, {531, 401}, {525, 222}, {504, 184}, {494, 127},
    {412, 123}, {360, 210}, {347, 420}, {335, 210}, {280, 123}, {210, 126}, {192, 185}, {168, 220},
    {164, 395}, {183, 567}
}};
inline constexpr std::array<CuttingPoint, 19> kOutline11{{
    {202, 655}, {279, 670}, {350, 636}, {413, 669}, {490, 656}, {539, 552}, {595, 440}, {506, 402},
    {473, 526}, {473, 386}, {548, 150}, {445, 104}, {252, 104}, {146, 150}, {222, 386}, {222, 526},
    {186, 402}, {100, 440}, {155, 551}
}};
inline constexpr std::array<CuttingPoint, 19> kOutline12{{
    {248, 598}, {291, 560}, {348, 531}, {409, 561}, {457, 595}, {519, 525}, {581, 450}, {531, 390},
    {498, 442}, {500, 324}, {552, 219}, {431, 168}, {271, 168}, {151, 216}, {193, 327}, {197, 442},
    {161, 389}, {112, 451}, {176, 523}
}};
inline constexpr std::array<CuttingPoint, 19> kOutline13{{
    {254, 602}, {299, 567}, {353, 543}, {403, 570}, {444, 603}, {555, 559}, {603, 443}, {524, 390},
    {482, 436}, {516, 306}, {534, 187}, {417, 152}, {268, 152}, {138, 195}, {182, 309}, {212, 437},
    {172, 390}, {96, 437}, {142, 563}
}};
inline constexpr std::array<CuttingPoint, 14> kOutline14{{
    {189, 645}, {274, 660}, {350, 607}, {422, 657}, {507, 643}, {482, 518}, {507, 317}, {608, 201},
    {500, 125}, {351, 94}, {195, 123}, {87, 202}, {188, 318}, {215, 518}
}};
inline constexpr std::array<CuttingPoint, 14> kOutline15{{
    {202, 594}, {270, 575}, {355, 565}, {430, 576}, {492, 596}, {540, 363}, {613, 308}, {592, 275},
    {483, 184}, {342, 159}, {215, 183}, {98, 274}, {81, 309}, {153, 362}
}};
inline constexpr std::array<CuttingPoint, 14> kOutline16{{
    {172, 583}, {251, 562}, {349, 557}, {453, 565}, {520, 584}, {537, 483}, {590, 356}, {628, 260},
    {504, 198}, {336, 171}, {189, 198}, {65, 260}, {106, 361}, {151, 471}
}};
inline constexpr std::array<CuttingPoint, 16> kOutline17{{
    {265, 591}, {351, 546}, {430, 591}, {545, 518}, {599, 397}, {644, 277}, {564, 247}, {484, 448},
    {499, 232}, {340, 166}, {195, 236}, {208, 449}, {129, 246}, {49, 279}, {98, 402}, {160, 531}
}};
inline constexpr std::array<CuttingPoint, 16> kOutline18{{
    {168, 561}, {257, 549}, {344, 540}, {433, 549}, {514, 568}, {531, 482}, {574, 383}, {623, 283},
    {585, 213}, {477, 203}, {348, 189}, {220, 201}, {96, 218}, {73, 290}, {113, 384}, {152, 480}
}};
inline constexpr std::array<CuttingPoint, 17> kOutline19{{
    {237, 652}, {294, 665}, {303, 604}, {388, 604}, {399, 665}, {454, 656}, {433, 592}, {462, 450},
    {542, 317}, {592, 156}, {489, 108}, {361, 87}, {218, 104}, {102, 154}, {152, 315}, {233, 450},
    {258, 591}
}};

inline constexpr std::array<EdgeCut, 4> kEdgeCuts1{{
    {5, {479, 739}}, {7, {687, 324}}, {11, {339, 12}}, {13, {31, 402}}
}};
inline constexpr std::array<EdgeCut, 4> kEdgeCuts2{{
    {2, {653, 753}}, {5, {690, 145}}, {8, {329, 10}}, {11, {21, 192}}
}};
inline constexpr std::array<EdgeCut, 4> kEdgeCuts3{{
    {2, {675, 710}}, {5, {662, 12}}, {8, {304, 10}}, {10, {26, 320}}
}};
inline constexpr std::array<EdgeCut, 4> kEdgeCuts4{{
    {2, {499, 741}}, {5, {569, 12}}, {10, {278, 8}}, {12, {24, 240}}
}};
inline constexpr std::array<EdgeCut, 3> kEdgeCuts5{{
    {4, {510, 742}}, {8, {688, 103}}, {12, {10, 103}}
}};
inline constexpr std::array<EdgeCut, 5> kEdgeCuts6{{
    {4, {421, 738}}, {7, {691, 454}}, {10, {520, 11}}, {12, {196, 6}}, {16, {28, 438}}
}};
inline constexpr std::array<EdgeCut, 5> kEdgeCuts7{{
    {4, {429, 737}}, {7, {694, 420}}, {10, {571, 11}}, {12, {143, 4}}, {16, {27, 410}}
}};
inline constexpr std::array<EdgeCut, 5> kEdgeCuts8{{
    {4, {414, 737}}, {7, {694, 400}}, {10, {586, 10}}, {12, {132, 4}}, {16, {27, 416}}
}};
inline constexpr std::array<EdgeCut, 5> kEdgeCuts9{{
    {2, {423, 737}}, {5, {694, 227}}, {8, {551, 10}}, {12, {119, 3}}, {15, {23, 229}}
}};
inline constexpr std::array<EdgeCut, 5> kEdgeCuts10{{
    {2, {544, 745}}, {5, {694, 145}}, {8, {424, 10}}, {12, {272, 10}}, {15, {17, 157}}
}};
inline constexpr std::array<EdgeCut, 5> kEdgeCuts11{{
    {4, {508, 743}}, {6, {694, 428}}, {10, {626, 7}}, {13, {57, 3}}, {17, {27, 417}}
}};
inline constexpr std::array<EdgeCut, 5> kEdgeCuts12{{
    {4, {481, 741}}, {6, {694, 420}}, {10, {687, 69}}, {13, {3, 58}}, {17, {27, 425}}
}};
inline constexpr std::array<EdgeCut, 5> kEdgeCuts13{{
    {4, {469, 740}}, {6, {694, 426}}, {10, {603, 10}}, {13, {71, 3}}, {17, {26, 402}}
}};
inline constexpr std::array<EdgeCut, 4> kEdgeCuts14{{
    {4, {526, 744}}, {7, {694, 172}}, {9, {350, 10}}, {11, {19, 180}}
}};
inline constexpr std::array<EdgeCut, 4> kEdgeCuts15{{
    {4, {535, 743}}, {7, {694, 255}}, {9, {343, 10}}, {11, {23, 258}}
}};
inline constexpr std::array<EdgeCut, 4> kEdgeCuts16{{
    {4, {572, 748}}, {7, {694, 230}}, {9, {337, 10}}, {11, {22, 245}}
}};
inline constexpr std::array<EdgeCut, 4> kEdgeCuts17{{
    {2, {455, 740}}, {5, {694, 246}}, {9, {340, 10}}, {13, {22, 268}}
}};
inline constexpr std::array<EdgeCut, 3> kEdgeCuts18{{
    {4, {562, 747}}, {8, {652, 10}}, {12, {4, 63}}
}};
inline constexpr std::array<EdgeCut, 3> kEdgeCuts19{{
    {5, {480, 740}}, {9, {690, 109}}, {13, {10, 108}}
}};

inline constexpr std::array<CuttingPoint, 7> kPins1{{
    {251, 626}, {445, 626}, {240, 363}, {454, 363}, {255, 95}, {438, 95}, {348, 245}
}};
inline constexpr std::array<CuttingPoint, 5> kPins2{{
    {179, 500}, {517, 500}, {347, 300}, {223, 200}, {472, 200}
}};
inline constexpr std::array<CuttingPoint, 5> kPins3{{
    {179, 523}, {517, 523}, {347, 411}, {223, 207}, {472, 207}
}};
inline constexpr std::array<CuttingPoint, 5> kPins4{{
    {235, 568}, {450, 565}, {346, 434}, {259, 166}, {436, 166}
}};
inline constexpr std::array<CuttingPoint, 5> kPins5{{
    {268, 590}, {428, 590}, {352, 330}, {200, 190}, {480, 190}
}};
inline constexpr std::array<CuttingPoint, 5> kPins6{{
    {249, 524}, {442, 524}, {357, 335}, {240, 190}, {450, 190}
}};
inline constexpr std::array<CuttingPoint, 5> kPins9{{
    {257, 485}, {424, 485}, {345, 260}, {135, 300}, {560, 300}
}};
inline constexpr std::array<CuttingPoint, 5> kPins10{{
    {236, 550}, {460, 550}, {347, 447}, {252, 190}, {445, 190}
}};
inline constexpr std::array<CuttingPoint, 5> kPins11{{
    {148, 444}, {547, 444}, {353, 565}, {252, 180}, {445, 180}
}};
inline constexpr std::array<CuttingPoint, 5> kPins12{{
    {157, 425}, {537, 425}, {351, 468}, {242, 252}, {448, 252}
}};
inline constexpr std::array<CuttingPoint, 5> kPins14{{
    {259, 573}, {431, 573}, {350, 360}, {200, 185}, {490, 185}
}};
inline constexpr std::array<CuttingPoint, 5> kPins15{{
    {235, 520}, {455, 520}, {348, 220}, {165, 280}, {530, 280}
}};
inline constexpr std::array<CuttingPoint, 5> kPins16{{
    {235, 480}, {455, 480}, {348, 220}, {165, 280}, {530, 280}
}};
inline constexpr std::array<CuttingPoint, 5> kPins17{{
    {235, 480}, {455, 480}, {348, 220}, {97, 280}, {597, 280}
}};
inline constexpr std::array<CuttingPoint, 5> kPins18{{
    {235, 480}, {455, 480}, {348, 250}, {165, 250}, {530, 250}
}};
inline constexpr std::array<CuttingPoint, 5> kPins19{{
    {285, 530}, {400, 530}, {352, 352}, {200, 180}, {485, 180}
}};

}  // namespace cutting_data

// Outline points 0 to n - 2 by dress, clockwise; outline point n - 1 is point 0 again (the pen ends where
// it began).
inline constexpr std::array<std::span<const CuttingPoint>, kCuttingDresses> kOutlinePoints{{
    cutting_data::kOutline1, cutting_data::kOutline2, cutting_data::kOutline3, cutting_data::kOutline4,
    cutting_data::kOutline5, cutting_data::kOutline6, cutting_data::kOutline7, cutting_data::kOutline8,
    cutting_data::kOutline9, cutting_data::kOutline10, cutting_data::kOutline11, cutting_data::kOutline12,
    cutting_data::kOutline13, cutting_data::kOutline14, cutting_data::kOutline15, cutting_data::kOutline16,
    cutting_data::kOutline17, cutting_data::kOutline18, cutting_data::kOutline19
}};

// Edge point e_0 by dress: where the scissors start; edge line 0 joins it to outline point 0.
inline constexpr std::array<CuttingPoint, kCuttingDresses> kStartEdgePoints{{
    {208, 737}, {27, 720}, {28, 720}, {169, 736}, {188, 736}, {271, 735}, {266, 736}, {268, 736},
    {274, 734}, {162, 736}, {184, 735}, {231, 735}, {229, 735}, {162, 735}, {163, 735}, {136, 735},
    {241, 735}, {104, 735}, {196, 735}
}};

// Edge cuts 1 to K - 1 by dress, in outline order (0 < s_1 < ... < s_(K-1) < n - 1).
inline constexpr std::array<std::span<const EdgeCut>, kCuttingDresses> kEdgeCuts{{
    cutting_data::kEdgeCuts1, cutting_data::kEdgeCuts2, cutting_data::kEdgeCuts3, cutting_data::kEdgeCuts4,
    cutting_data::kEdgeCuts5, cutting_data::kEdgeCuts6, cutting_data::kEdgeCuts7, cutting_data::kEdgeCuts8,
    cutting_data::kEdgeCuts9, cutting_data::kEdgeCuts10, cutting_data::kEdgeCuts11,
    cutting_data::kEdgeCuts12, cutting_data::kEdgeCuts13, cutting_data::kEdgeCuts14,
    cutting_data::kEdgeCuts15, cutting_data::kEdgeCuts16, cutting_data::kEdgeCuts17,
    cutting_data::kEdgeCuts18, cutting_data::kEdgeCuts19
}};

// Pin points by dress.
inline constexpr std::array<std::span<const CuttingPoint>, kCuttingDresses> kPinPoints{{
    cutting_data::kPins1, cutting_data::kPins2, cutting_data::kPins3, cutting_data::kPins4,
    cutting_data::kPins5, cutting_data::kPins6, cutting_data::kPins6, cutting_data::kPins6,
    cutting_data::kPins9, cutting_data::kPins10, cutting_data::kPins11, cutting_data::kPins12,
    cutting_data::kPins12, cutting_data::kPins14, cutting_data::kPins15, cutting_data::kPins16,
    cutting_data::kPins17, cutting_data::kPins18, cutting_data::kPins19
}};
// clang-format on

// K, the number of outline segments of a dress (its piece count less 1: 4, 5 or 6).
constexpr int cuttingSegments(int dress) {
    return kCuttingCounts[dress - 1].pieces - 1;
}

// Outline index s_k of the end of outline segment k (k = 0 to K): s_0 = 0, s_K = n - 1, the edge cuts'
// indices in between.
constexpr int outlineSegmentEnd(int dress, int k) {
    if (k <= 0) return 0;
    if (k >= cuttingSegments(dress)) return kCuttingCounts[dress - 1].outlineDots - 1;
    return kEdgeCuts[dress - 1][k - 1].outlineIndex;
}

// Outline point i (0 to n - 1) of a dress; point n - 1 is point 0.
constexpr CuttingPoint outlinePoint(int dress, int i) {
    const auto& points = kOutlinePoints[dress - 1];
    return points[static_cast<std::size_t>(i) % points.size()];
}

// Edge point e_k (k = 0 to K - 1) of a dress.
constexpr CuttingPoint edgePoint(int dress, int k) {
    return k == 0 ? kStartEdgePoints[dress - 1] : kEdgeCuts[dress - 1][k - 1].edge;
}

}  // namespace game
