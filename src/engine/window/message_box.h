#pragma once
// A message over the desktop for a player who started the game from a menu and has no
// terminal to read: shown with SDL's own message box, which needs no open window.
// This header uses no SDL types.
#include <string>

namespace kb {

// Whether there is a display a box could be shown on: a desktop session (X11 or Wayland),
// and no video driver chosen that draws nowhere (offscreen, dummy).
bool display_for_message_box();

// Shows an error box and waits until it is closed; false when it could not be shown.
bool show_error_box(const std::string& title, const std::string& text);

}  // namespace kb
