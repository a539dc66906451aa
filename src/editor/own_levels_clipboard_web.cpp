#include <emscripten/emscripten.h>

#include <cstdlib>

#include "editor/own_levels_clipboard.h"

// The page's side is tools/web/code_box.js (Module.kerbsideCodeBox). Each call is guarded:
// a page without the box (another shell) leaves codes to scripts. The C++ formatter reads
// these JavaScript bodies as C++ and would split === and !==, so they use == and != only.

namespace kb {

namespace {

EM_JS(int, page_offer_code, (const char* code), {
    var box = Module['kerbsideCodeBox'];
    if (!box)
        return 0;
    box.offer(UTF8ToString(code));
    return 1;
});

EM_JS(int, page_ask_for_code, (), {
    var box = Module['kerbsideCodeBox'];
    if (!box)
        return 0;
    box.askPaste();
    return 1;
});

// Each gives back a string from the page's heap (to be freed) or 0 for nothing.
EM_JS(char*, page_take_pasted_code, (int most), {
    var box = Module['kerbsideCodeBox'];
    var text = box ? box.takePasted() : null;
    if (typeof text != 'string')
        return 0;
    return allocateUTF8(text.slice(0, most));
});

EM_JS(char*, page_take_address_code, (int most), {
    var box = Module['kerbsideCodeBox'];
    var text = box ? box.takeAddressCode() : null;
    if (typeof text != 'string')
        return 0;
    return allocateUTF8(text.slice(0, most));
});

std::optional<std::string> adopt(char* text) {
    if (text == nullptr) {
        return std::nullopt;
    }
    std::string out(text);
    std::free(text);
    if (out.size() > kMaxPageCodeText) {
        out.resize(kMaxPageCodeText);
    }
    return out;
}

}  // namespace

bool codes_through_page() {
    return true;
}

bool offer_layout_code(const std::string& code) {
    return page_offer_code(code.c_str()) != 0;
}

std::optional<std::string> ask_for_layout_code() {
    if (page_ask_for_code() != 0) {
        return std::nullopt;  // the box gives the code later
    }
    return std::string();  // no box on this page: nothing pasted
}

std::optional<std::string> take_pasted_layout_code() {
    return adopt(page_take_pasted_code(static_cast<int>(kMaxPageCodeText)));
}

std::optional<std::string> take_address_layout_code() {
    return adopt(page_take_address_code(static_cast<int>(kMaxPageCodeText)));
}

}  // namespace kb
