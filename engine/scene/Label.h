// Label: text from a TrueType file found through the search paths, or the system font. Its content size
// comes from the platform's real font metrics.
#pragma once
#include <string>

#include "engine/scene/Node.h"

namespace engine {

class Label : public Node {
  public:
    // From the font file (bare name, looked up along the search paths; the system font when missing).
    static Label* createWithTTF(const std::string& text, const std::string& fontFile, float size,
                                Size dimensions = {}, TextAlign align = TextAlign::Left);
    static Label* createWithSystemFont(const std::string& text, const std::string& font, float size,
                                       Size dimensions = {}, TextAlign align = TextAlign::Left);
    bool init() override { return true; }
    const char* typeName() const override { return "Label"; }
    void setString(const std::string& s);
    const std::string& getString() const { return text_; }
    void setTextColor(Color4B c);
    void setBold(bool b);
    void setAlignment(TextAlign a);
    void setMaxLineWidth(float w);
    void enableOutline(Color4B c, int width);
    void draw(Renderer& r, const Affine& world) override;
    const std::string* dumpText() const override { return &text_; }
    void dumpFields(JsonWriter& w) const override;
    const std::string& fontFile() const { return font_; }
    float fontSize() const { return size_; }

  private:
    void layout();
    TextCommand cmd() const;
    std::string text_, font_, fontPath_;
    float size_ = 12, maxWidth_ = 0;
    bool bold_ = false;
    TextAlign align_ = TextAlign::Left;
    Color4B textColor_{255, 255, 255, 255}, outline_{0, 0, 0, 255};
    int outlineWidth_ = 0;
    Size dimensions_;
};

}  // namespace engine
