// The album: the child's photos as large thumbnails in frames on the shelves of a wall, newest first,
// scrolled by a swipe. A tap shows one photo full-screen (it grows out of its frame); Back, or a tap on the
// Back button there, puts it back. From the full-screen view a grown-up can remove the photo, and where
// the host can hand it on (the web page), share or save it: both behind the parental gate. An empty album
// shows an empty frame and the camera, with nothing to read. Back and the back key lead to the title.
// Rows of frames are made only near the view and removed when scrolled far away, so 500 photos cost what a
// screenful does.
#pragma once
#include <map>
#include <vector>

#include "engine/scene/Button.h"
#include "engine/scene/Scene.h"
#include "engine/scene/ScrollView.h"
#include "engine/scene/Sprite.h"
#include "game/bridge/PhotoStore.h"

namespace game {

class Album : public engine::Layer {
  public:
    static engine::Scene* scene();
    static Album* create();
    bool init() override;
    void update(float dt) override;

    // For tests and the simulator's dump: the photos listed, newest first, and the rows made now.
    const std::vector<Photo>& photos() const { return photos_; }
    std::size_t rowsMade() const { return rows_.size(); }
    engine::ScrollView* wall() const { return wall_; }
    // Shows photo i full-screen (a tap on its frame).
    void showPhoto(std::size_t i);
    void closePhoto();
    bool showingPhoto() const { return viewer_ != nullptr; }

    static constexpr int kColumns = 3;
    static constexpr float kRowPitch = 340;

  private:
    void buildWall();
    void buildEmpty();
    engine::Node* makeRow(int row);
    void leave();
    // The frame's place on the canvas now (where a photo grows from and goes back to).
    engine::Vec2 frameOnCanvas(std::size_t i) const;
    void removeShown();
    void shareShown();

    engine::Size winSize_;
    std::vector<Photo> photos_;
    engine::ScrollView* wall_ = nullptr;
    std::map<int, engine::Node*> rows_;  // made rows by number, the top row 0
    engine::Button* backButton_ = nullptr;
    engine::Node* viewer_ = nullptr;  // the full-screen view, while open
    engine::Sprite* shown_ = nullptr;
    std::size_t shownIndex_ = 0;
    bool leaving_ = false;
};

}  // namespace game
