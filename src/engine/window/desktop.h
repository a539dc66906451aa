#pragma once
// What the desktop does for the game outside its window: opening a page in the browser and
// putting text on the clipboard.
#include <string>

namespace kb {

// Hands the address to the desktop's URL handler as one argument (never through a shell).
// False when the desktop could not open it.
bool open_url_on_desktop(const std::string& url);
bool copy_to_clipboard(const std::string& text);
// The text on the clipboard; empty when there is none (or no clipboard).
std::string paste_from_clipboard();

}  // namespace kb
