// Every picture the game loads: its file name, its size in canvas units (a picture's pixels are canvas
// units), the folder it ships in and the scene whose review sheet shows it. The generator draws exactly
// this list and the asset tests check the build output against it, so a name or a size lives here once.
//
// Sizes are not decoration: they set layouts, hit boxes and the tolerance of every drag. Overlays share
// the size of what they lie on (eyes and mouth the face, wear the body, pieces and lines the cutting cloth,
// machine parts the machine body), which the constants below make true by construction.
#pragma once
#include <cstdio>
#include <string>
#include <vector>

#include "game/scenes/cutting/CuttingTables.h"

namespace art {

// Where a picture ships: the app's resource folder or the encrypted resource archive.
enum class Folder { kResources, kArchive };

// One picture of the manifest.
struct Picture {
    std::string name;
    int width;
    int height;
    Folder folder;
    std::string scene;
};

struct Size {
    int w;
    int h;
};

// The sizes that layouts, hit boxes and overlays depend on.
namespace size {
inline constexpr Size kCanvas{768, 1024};
inline constexpr Size kKitButton{100, 100};  // Back, Next, Home, Right, background button: at least 90
inline constexpr Size kHintHand{110, 130};
inline constexpr Size kChat{300, 240};
inline constexpr Size kFingerDot{60, 60};  // "dott_sprite.png": invisible finger and target dots
inline constexpr Size kTraceDot{40, 40};   // "Dot_Hint.png": outline, cut, pin and stitch dots
// "dottttttt.png": the tape's slider and line dots. Narrow, so each line dot keeps its own band along
// the tape; tall, so the marking tool's dot (50 above the finger) meets the tenth line's dot when the
// finger rests where the hint points, at (580, 100).
inline constexpr Size kSliderDot{28, 80};
inline constexpr Size kNumber{44, 32};
inline constexpr Size kProgressBack{360, 50};
inline constexpr Size kProgressFront{340, 30};

inline constexpr Size kAppIcon{128, 128};  // the window icon
inline constexpr Size kTitle1{180, 120};
inline constexpr Size kTitle2{420, 120};
inline constexpr Size kTitle3{340, 90};
inline constexpr Size kPlay{200, 200};
inline constexpr Size kRoundButton{110, 110};
inline constexpr Size kGatePanel{490, 380};
inline constexpr Size kGateKey{90, 90};  // keys stand 100 apart

// The album: a photo's thumbnail is a quarter of the canvas (192 x 256); its frame holds it with a margin.
inline constexpr Size kPhotoFrame{228, 300};
inline constexpr Size kAlbumShelf{720, 34};
inline constexpr Size kAlbumEmpty{420, 460};
inline constexpr Size kFlash{16, 16};  // scaled over the whole canvas

inline constexpr Size kDoor{250, 700};  // two panels meeting at x = 384 cover x 134 to 634, y 324 up
inline constexpr Size kCounter{768, 300};
inline constexpr Size kBody{240, 480};
inline constexpr Size kShoes{130, 50};
inline constexpr Size kFace{200, 240};   // faces 1 to 5: anchor (0.5, 0) is the chin
inline constexpr Size kFace6{220, 300};  // face 6 and its hair: anchors (0.55, 0.19) and (0.54, 0.19)

inline constexpr Size kDressFrame{600, 660};
inline constexpr Size kDressThumb{110, 180};  // thumbnails stand 150 apart

inline constexpr Size kTape{400, 34};   // twice the 200 from the measuring point to the tape's centre
inline constexpr Size kTape2{34, 320};  // longer than the 280 run upwards
inline constexpr Size kTapeBox{80, 80};
inline constexpr Size kPaper{204, 365};  // puts the labels where the flying labels land
inline constexpr Size kMeasureLabel{84, 40};
inline constexpr Size kMeasureDesk{768, 240};
inline constexpr Size kMeasureTool{120, 120};

inline constexpr Size kSwatch{150, 150};
inline constexpr Size kBigCloth{700, 290};
inline constexpr Size kTapeBar{700, 36};  // centred at x 350: filled to x / 7 percent it ends at x
inline constexpr Size kTapeCase{110, 100};
inline constexpr Size kCuttingLine{700, 24};
inline constexpr Size kSidePanel{170, 320};

inline constexpr Size kCloth{game::kCuttingClothWidth, game::kCuttingClothHeight};
inline constexpr Size kWater{767, 874};  // centred at (320.5, 323) in the cloth it covers the whole cloth
inline constexpr Size kPin{30, 70};
inline constexpr Size kPinMarker{70, 70};
inline constexpr Size kDeskTool{140, 150};
inline constexpr Size kSprayUp{120, 170};
inline constexpr Size kIronUp{170, 120};
inline constexpr Size kPenUp{100, 120};
inline constexpr Size kPinUp{50, 120};
inline constexpr Size kScissorsUp{90, 160};

inline constexpr Size kBasket{180, 150};
inline constexpr Size kItem{80, 80};

inline constexpr Size kReelPanel{630, 140};
inline constexpr Size kReel{62, 100};  // reels stand 70 apart
inline constexpr Size kMachineDesk{768, 220};
inline constexpr Size kMachine{500, 420};
inline constexpr Size kMachineCloth{300, 200};
inline constexpr Size kMachineTool{150, 140};

inline constexpr Size kSewCloth{715, 940};     // needle at its top centre; the stitch path ends at its bottom
inline constexpr Size kSewLine{134, 940};      // the dashed line, its bottom centre at x 357.5 of the cloth
inline constexpr Size kThreadStrip{80, 8};     // "MSN_Cloth_Line.png": the thread of the sideways stitches
inline constexpr Size kMachineHead{258, 640};  // the needle tip at (149, 35), the needle point (410, 535)

inline constexpr Size kDustbin{130, 130};
inline constexpr Size kDustbinLid{56, 18};
inline constexpr Size kThumbPanel{140, 540};
inline constexpr Size kCategoryButton{150, 120};
inline constexpr Size kSticker{100, 100};

inline constexpr Size kCornerBoard{680, 740};
inline constexpr Size kCornerToggle{230, 230};
}  // namespace size

// Sticker counts of categories 1 to 4.
inline constexpr int kStickerCounts[4] = {16, 11, 21, 13};
inline constexpr int kDresses = game::kCuttingDresses;
inline constexpr int kItems = 29;
inline constexpr int kReels = 8;
inline constexpr int kFaces = 6;
inline constexpr int kBodies = 3;
inline constexpr int kShoeKinds = 3;

inline std::string numbered(const char* pattern, int a, int b = 0) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, pattern, a, b);
    return buffer;
}

inline Size faceSize(int face) {
    return face == 6 ? size::kFace6 : size::kFace;
}

// The whole list, in review-sheet order.
inline std::vector<Picture> pictureManifest() {
    std::vector<Picture> list;
    auto add = [&](const std::string& name, Size s, const char* scene, Folder folder = Folder::kResources) {
        list.push_back({name, s.w, s.h, folder, scene});
    };
    using namespace size;

    // Shared by several scenes.
    for (const char* name : {"BTN_Back.png", "BTN_Next.png", "BTN_Home.png", "BTN_Right.png", "BG_BTN.png"})
        add(name, kKitButton, "kit");
    add("Hint_Hand.png", kHintHand, "kit");
    add("Chat_1.png", kChat, "kit");
    add("dott_sprite.png", kFingerDot, "kit");
    add("Dot_Hint.png", kTraceDot, "kit");
    add("dottttttt.png", kSliderDot, "kit");
    add("PBar_Back.png", kProgressBack, "kit");
    add("PBar_Front.png", kProgressFront, "kit");

    add("SplashBg.png", kCanvas, "front");
    add("MainBg1.png", kCanvas, "front");
    add("App_Icon.png", kAppIcon, "front");
    add("Main_Title_1.png", kTitle1, "front");
    add("Main_Title_2.png", kTitle2, "front");
    add("Main_Title_3.png", kTitle3, "front");
    add("BTN_Play.png", kPlay, "front");
    for (const char* name : {"BTN_Sound_1.png", "BTN_Sound_2.png", "BTN_Star.png", "BTN_More.png"})
        add(name, kRoundButton, "front");
    add("Popup_BG.png", kCanvas, "front");
    add("PWD_Frame.png", kGatePanel, "front");
    for (int i = 1; i <= 3; ++i) add(numbered("Pwd_Btn_%d.png", i), kGateKey, "front");

    add("Play_BG_7.png", kCanvas, "customer");
    add("Play_BG_8.png", kCanvas, "customer");
    add("Door_1.png", kDoor, "customer");
    add("Desk_Panel_1.png", kCounter, "customer");
    for (int i = 1; i <= kBodies; ++i) add(numbered("DU_Body_%d.png", i), kBody, "customer");
    for (int i = 1; i <= kShoeKinds; ++i) add(numbered("DU_Shoes_B%d.png", i), size::kShoes, "customer");
    for (int i = 1; i <= kShoeKinds; ++i) add(numbered("DU_Shoes_G%d.png", i), size::kShoes, "customer");
    for (int i = 1; i <= kFaces; ++i) {
        add(numbered("DU_Face_%d.png", i), faceSize(i), "customer");
        add(numbered("DU_Eyes_A%d.png", i), faceSize(i), "customer");
        add(numbered("DU_Eyes_B%d.png", i), faceSize(i), "customer");
        add(numbered("DU_Mouth_A%d.png", i), faceSize(i), "customer");
    }
    add("DU_Hair_6.png", kFace6, "customer");
    for (int i = 1; i <= kDresses; ++i) add(numbered("DU_Wear_%d.png", i), kBody, "wear");

    add("Play_BG_5.png", kCanvas, "dress_choice");
    add("DST_Frame.png", kDressFrame, "dress_choice");
    for (int i = 1; i <= kDresses; ++i) add(numbered("CC_In_%d.png", i), kDressThumb, "dress_choice");

    add("Play_BG_2.png", kCanvas, "measuring");
    add("DS_Tap.png", kTape, "measuring");
    add("DS_Tap2.png", kTape2, "measuring");
    add("DS_Tap_Box.png", kTapeBox, "measuring");
    add("DS_Tap_Box2.png", kTapeBox, "measuring");
    add("DS_Paper.png", kPaper, "measuring");
    for (int i = 1; i <= 4; ++i) add(numbered("DS_CM_%d.png", i), kMeasureLabel, "measuring");
    add("Desk_Panel_2.png", kMeasureDesk, "measuring");
    add("DS_Tool_1.png", kMeasureTool, "measuring");

    add("Play_BG_3.png", kCanvas, "cloth_choice");
    add("CS_Color_Desk.png", kSwatch, "cloth_choice");
    add("CS_Big_Cloth_1.png", kBigCloth, "cloth_choice");
    add("CS_Big_Cloth_2.png", kBigCloth, "cloth_choice");
    add("CS_Major_Tap.png", kTapeBar, "cloth_choice");
    add("CS_Major_Box.png", kTapeCase, "cloth_choice");
    for (int i = 1; i <= 10; ++i) add(numbered("CS_Cutting_Line_%d.png", i), kCuttingLine, "cloth_choice");
    add("CS_Side_Panel.png", kSidePanel, "cloth_choice");

    add("Play_BG_4.png", kCanvas, "cutting");
    for (int i = 1; i <= 3; ++i) add(numbered("CC_Main_Cloth_%d.png", i), kCloth, "cutting");
    add("CC_Cloth_Crush_1.png", kCloth, "cutting");
    add("CC_Cloth_Water.png", kWater, "cutting");
    for (int i = 1; i <= 20; ++i) add(numbered("Num_Hint_%d.png", i), kNumber, "cutting");
    add("CC_Pin_Cut_1.png", kPin, "cutting");
    add("Stone_Hint.png", kPinMarker, "cutting");
    for (int i = 1; i <= 5; ++i) add(numbered("CC_Tool_Desk_%d.png", i), kDeskTool, "cutting");
    add("CC_Tool_Up_1.png", kSprayUp, "cutting");
    add("CC_Tool_Up_2.png", kIronUp, "cutting");
    add("CC_Tool_Up_3.png", kPenUp, "cutting");
    add("CC_Tool_Up_4.png", kPinUp, "cutting");
    add("CC_Tool_Up_5.png", kScissorsUp, "cutting");
    add("CC_Tool_Up_5_1.png", kScissorsUp, "cutting");
    add("CC_Tool_Up_5_2.png", kScissorsUp, "cutting");
    for (int d = 1; d <= kDresses; ++d) {
        const auto& counts = game::kCuttingCounts[d - 1];
        for (int i = 1; i <= counts.pieces; ++i)
            add(numbered("DC_Cloth_Cut_%d_%d.png", d, i), kCloth, "pieces");
        for (int j = 1; j <= counts.lines; ++j)
            add(numbered("DC_Cloth_Line_%d_%d.png", d, j), kCloth, "lines");
        add(numbered("DC_Outline_%d.png", d), kCloth, "pieces");
    }

    add("Play_BG_1.png", kCanvas, "collecting");
    add("Basket.png", kBasket, "collecting");
    for (int i = 1; i <= kItems; ++i)
        add(numbered("MG_ITEM_%d.png", i), kItem, "collecting", Folder::kArchive);

    add("Play_BG_6.png", kCanvas, "machine_setup");
    add("Panel_A1.png", kReelPanel, "machine_setup");
    for (int i = 1; i <= kReels; ++i) add(numbered("MS_Rill_%d.png", i), kReel, "machine_setup");
    add("Desk_Panel.png", kMachineDesk, "machine_setup");
    add("MS_Big_Item_1.png", kMachine, "machine_setup");
    add("MS_Item_1.png", kMachine, "machine_setup");
    add("MS_Item_2.png", kMachine, "machine_setup");
    add("MS_Big_Item_2.png", kMachineCloth, "machine_setup");
    for (int i = 1; i <= 2; ++i) {
        add(numbered("MS_Desk_Tool_%d.png", i), kMachineTool, "machine_setup");
        add(numbered("MS_Up_Tool_%d.png", i), kMachineTool, "machine_setup");
    }

    add("MSN_BG.png", kCanvas, "sewing");
    add("MSN_Cloth.png", kSewCloth, "sewing");
    add("MSN_DLine_1.png", kSewLine, "sewing");
    add("MSN_Line_1.png", kSewCloth, "sewing");
    add("MSN_Line_L1.png", kSewCloth, "sewing");
    add("MSN_Line_R1.png", kSewCloth, "sewing");
    add("MSN_Cloth_Line.png", kThreadStrip, "sewing");
    for (int i = 0; i <= 5; ++i) add(numbered("MSN_Machine_%d.png", i), kMachineHead, "sewing");

    for (int i = 1; i <= 3; ++i) add(numbered("DU_BG_%d.png", i), kCanvas, "dressup", Folder::kArchive);
    // The photos and the album.
    add("BTN_Camera.png", kKitButton, "album");
    add("BTN_Album.png", kRoundButton, "album");
    add("BTN_Share.png", kRoundButton, "album");
    add("BTN_Remove.png", kRoundButton, "album");
    add("Album_BG.png", kCanvas, "album");
    add("Album_Shelf.png", kAlbumShelf, "album");
    add("Photo_Frame.png", kPhotoFrame, "album");
    add("Album_Empty.png", kAlbumEmpty, "album");
    add("Photo_Flash.png", kFlash, "album");
    add("Dustbin_1.png", kDustbin, "dressup");
    add("Dustbin_2.png", kDustbin, "dressup");
    add("Dustbin_3.png", kDustbinLid, "dressup");
    add("Side_Panel_1.png", kThumbPanel, "dressup");
    for (int i = 1; i <= 4; ++i) add(numbered("STKR_BTN_%d.png", i), kCategoryButton, "dressup");
    for (int c = 1; c <= 4; ++c)
        for (int k = 1; k <= kStickerCounts[c - 1]; ++k)
            add(numbered("STKR_%d_%d.png", c, k), kSticker, "stickers", Folder::kArchive);

    add("BTN_Corner.png", kRoundButton, "corner");
    add("BTN_Page.png", kKitButton, "corner");
    add("Corner_Board.png", kCornerBoard, "corner");
    for (const char* t : {"Corner_Assist", "Corner_Effects", "Corner_Music", "Corner_Voices"})
        for (int i = 1; i <= 2; ++i) add(numbered((std::string(t) + "_%d.png").c_str(), i), kCornerToggle, "corner");
    return list;
}

}  // namespace art
