#pragma once
// A user-interface text label. Labels do not catch pointers unless asked to, so a label on
// a button or over a panel never takes a press meant for what lies under it.
#include <string>

#include "engine/ui/graphic.h"

namespace kb {

// Where the text sits across its rectangle; it is always centred up and down.
enum class LabelAlign { Left, Center, Right };

class Text : public Graphic {
    KB_COMPONENT(Text)
  public:
    Text() { raycast_target = false; }
    explicit Text(std::string text, int size = 32) : font_size(size), text_(std::move(text)) {
        raycast_target = false;
    }

    const std::string& text() const { return text_; }
    void set_text(std::string text) { text_ = std::move(text); }

    int font_size = 32;  // reference-resolution pixels
    LabelAlign alignment = LabelAlign::Center;
    bool bold = false;

  private:
    std::string text_;
};

}  // namespace kb
