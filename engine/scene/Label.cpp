/*
 * Text nodes that keep their content size in step with their text. Creation and the setters that
 * can alter the measured size end in layout(), which sends the command built by cmd() to the
 * current measurer and stores the answer. draw() builds the command afresh, so colour and
 * alignment changes show up without measuring again.
 */
#include "engine/scene/Label.h"

#include <algorithm>

#include "engine/core/Json.h"
#include "engine/core/Log.h"
#include "engine/render/TextMeasurer.h"
#include "engine/resources/Resources.h"

namespace engine {

namespace {
// Without platform metrics: about half the font size a character, 1.2 lines.
class EstimateMeasurer : public TextMeasurer {
  public:
    Size measure(const TextCommand& t) override {
        float lineW = 0, maxW = 0;
        int lines = 1;
        for (char c : t.text) {
            if (c == '\n') {
                ++lines;
                maxW = std::max(maxW, lineW);
                lineW = 0;
                continue;
            }
            lineW += t.fontSize * (c == '\t' ? 2.0f : 0.55f);
            // Wraps by character, not by word: the one that overflows starts the new line. At font
            // size 20 and limit 30, "abc" reaches 33 on the third character, giving width 30 and
            // two lines, 48 high.
            if (t.maxLineWidth > 0 && lineW > t.maxLineWidth) {
                ++lines;
                maxW = t.maxLineWidth;
                lineW = t.fontSize * 0.55f;
            }
        }
        maxW = std::max(maxW, lineW);
        return {maxW, lines * t.fontSize * 1.2f};
    }
};
TextMeasurer* gMeasurer = nullptr;
}  // namespace

TextMeasurer& textMeasurer() {
    static EstimateMeasurer estimate;
    return gMeasurer ? *gMeasurer : estimate;
}
// The pointer is not owned and must outlive its use; null returns to the estimate. Existing labels
// keep their size until their next layout().
void setTextMeasurer(TextMeasurer* m) {
    gMeasurer = m;
}

Label* Label::createWithTTF(const std::string& text, const std::string& fontFile, float size, Size dimensions,
                            TextAlign align) {
    Label* l = createNode<Label>();
    if (!l) return nullptr;
    l->setAnchorPoint({0.5f, 0.5f});
    l->font_ = fontFile;
    l->fontPath_ = Resources::instance().fullPathFor(fontFile);
    if (l->fontPath_.empty())
        logOnce("font:" + fontFile, "font \"" + fontFile + "\" not found; the system font is used");
    l->size_ = size;
    l->dimensions_ = dimensions;
    // The width serves as the wrap limit, 0 meaning no wrapping; only the height fixes the content
    // size.
    l->maxWidth_ = dimensions.width;
    l->align_ = align;
    l->text_ = text;
    l->layout();
    return l;
}

Label* Label::createWithSystemFont(const std::string& text, const std::string& font, float size,
                                   Size dimensions, TextAlign align) {
    // A named font that exists along the search paths is used; otherwise the system font.
    return createWithTTF(text, font, size, dimensions, align);
}

void Label::setString(const std::string& s) {
    // Equal text skips the measuring, so setting the same string every frame is cheap.
    if (s == text_) return;
    text_ = s;
    layout();
}
void Label::setTextColor(Color4B c) {
    textColor_ = c;
}
void Label::setBold(bool b) {
    bold_ = b;
    layout();
}
void Label::setAlignment(TextAlign a) {
    align_ = a;
}
void Label::setMaxLineWidth(float w) {
    maxWidth_ = w;
    layout();
}
void Label::enableOutline(Color4B c, int width) {
    outline_ = c;
    outlineWidth_ = width;
    layout();
}

TextCommand Label::cmd() const {
    TextCommand c;
    c.text = text_;
    c.fontPath = fontPath_;
    c.fontSize = size_;
    c.bold = bold_;
    c.align = align_;
    c.maxLineWidth = maxWidth_;
    // The node's tint multiplies the text colour, as it does a picture.
    c.color = {static_cast<std::uint8_t>(textColor_.r * color_.r / 255),
               static_cast<std::uint8_t>(textColor_.g * color_.g / 255),
               static_cast<std::uint8_t>(textColor_.b * color_.b / 255),
               static_cast<std::uint8_t>(textColor_.a * opacity_ / 255)};
    c.outlineColor = outline_;
    c.outlineWidth = outlineWidth_;
    c.contentSize = contentSize_;
    return c;
}

void Label::layout() {
    Size s = textMeasurer().measure(cmd());
    // A fixed height replaces the measured one, but the width stays as measured: dimensions 200 x
    // 80 around text measuring 150 x 24 give 150 x 80.
    if (dimensions_.height > 0) s.height = dimensions_.height;
    contentSize_ = s;
    // contentSize_ was written directly, and the anchor offset depends on it, so the cached
    // transform must be marked stale here.
    transformChanged();
}

void Label::draw(Renderer& r, const Affine& world) {
    if (text_.empty() || opacity_ == 0) return;
    TextCommand c = cmd();
    c.world = world;
    r.drawText(c);
}

void Label::dumpFields(JsonWriter& w) const {
    w.key("font").value(font_);
    w.key("fontSize").value(size_);
}

}  // namespace engine
