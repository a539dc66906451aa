/*
 * Registers the label's text and its font size as named component fields.
 */
#include "engine/ui/text.h"

namespace kb {

KB_REGISTER_COMPONENT(Text) {
    c.field(
         "text", [](const Text& t) { return t.text(); },
         [](Text& t, const std::string& value) { t.set_text(value); })
        .field("fontSize", &Text::font_size);
}

}  // namespace kb
