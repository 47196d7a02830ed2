/*
 * Loads a picture through Resources, gives the node the picture's size, and draws it as one quad
 * tinted by the node's color and opacity. Both setters refresh the texture, the name and the
 * content size together, because draw takes its rectangle from the content size.
 */
#include "engine/scene/Sprite.h"

#include "engine/resources/Resources.h"

namespace engine {

Sprite* Sprite::create(const std::string& picture) { return createNode<Sprite>(picture); }

bool Sprite::init(const std::string& picture) {
    setAnchorPoint({0.5f, 0.5f});
    setTexture(picture);
    return true;
}

void Sprite::setTexture(const std::string& picture) {
    picture_ = picture;
    texture_ = picture.empty() ? nullptr : Resources::instance().texture(picture);
    setContentSize(texture_ ? texture_->size() : Size());
}

Sprite* Sprite::createFromFile(const std::string& fullPath) {
    Sprite* s = create();
    s->setTextureFile(fullPath);
    return s;
}

void Sprite::setTextureFile(const std::string& fullPath) {
    texture_ = Resources::instance().fileTexture(fullPath);
    picture_ = texture_->name;
    setContentSize(texture_->size());
}

// Corners go bottom-left, bottom-right, top-left, top-right in node space, where y grows upward,
// so the bottom pair takes v1 and the top pair v0. With the default u range, flipX makes the left
// edge sample u 1 instead of 0.
void appendQuad(QuadVertex out[4], const Affine& m, float w, float h, Color4B color, bool flipX, bool flipY,
                float u0, float v0, float u1, float v1) {
    if (flipX) std::swap(u0, u1);
    if (flipY) std::swap(v0, v1);
    out[0] = {m.apply({0, 0}), {u0, v1}, color};
    out[1] = {m.apply({w, 0}), {u1, v1}, color};
    out[2] = {m.apply({0, h}), {u0, v0}, color};
    out[3] = {m.apply({w, h}), {u1, v0}, color};
}

void Sprite::draw(Renderer& r, const Affine& world) {
    if (!texture_ || !texture_->valid || opacity_ == 0) return;
    QuadVertex q[4];
    appendQuad(q, world, contentSize_.width, contentSize_.height, {color_.r, color_.g, color_.b, opacity_}, flipX_,
               flipY_);
    r.drawQuads(texture_, q, 1, blend_);
}

}  // namespace engine
