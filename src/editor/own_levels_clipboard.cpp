/*
 * Passes codes straight to and from the system clipboard; the two take calls give nothing, so code
 * that polls them each frame needs no desktop case of its own.
 */
#include "editor/own_levels_clipboard.h"

#ifndef __EMSCRIPTEN__
#include "engine/window/desktop.h"
#endif

namespace kb {

#ifndef __EMSCRIPTEN__
// The desktop's clipboard (SDL's); the browser's page is in own_levels_clipboard_web.cpp.

bool codes_through_page() {
    return false;
}

bool offer_layout_code(const std::string& code) {
    return copy_to_clipboard(code);
}

std::optional<std::string> ask_for_layout_code() {
    std::string text = paste_from_clipboard();
    // A clipboard of 100,000 bytes comes back as its first 65,536.
    if (text.size() > kMaxPageCodeText) {
        text.resize(kMaxPageCodeText);
    }
    return text;
}

std::optional<std::string> take_pasted_layout_code() {
    return std::nullopt;
}

std::optional<std::string> take_address_layout_code() {
    return std::nullopt;
}
#endif

}  // namespace kb
