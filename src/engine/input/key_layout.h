#pragma once
// Physical keys and the names the player's keyboard layout gives them. A key is bound by
// where it sits on the keyboard (its scancode, numbered as USB keyboards number their keys),
// so the driving keys stay together on any layout; it is shown with the name that the
// player's layout prints on it. The layout is a seam of its own: the desktop asks the window
// system, a test installs a table of its own (there is no way to switch the system's layout
// from inside the game).
#include <memory>
#include <string>
#include <string_view>

namespace kb {

// A key's position; 0 is no key.
using Scancode = int;
inline constexpr Scancode kNoScancode = 0;
inline constexpr Scancode kScancodeLimit = 512;

// The position's own name, the same on every layout ("W", "Left Shift", "Keypad 4"): what the
// settings file stores. Empty for a position that has none.
std::string scancode_name(Scancode code);
// The position with that name (any case); kNoScancode when there is none.
Scancode scancode_from_name(std::string_view name);

class KeyboardLayout {
  public:
    virtual ~KeyboardLayout() = default;
    // The name this layout gives the key at `code`, as it is shown ("Z", "Left Shift", "Up");
    // empty when the key has none.
    virtual std::string key_name(Scancode code) const = 0;
    // Where the key that this layout calls `name` (any case) sits; kNoScancode when no key
    // has that name.
    virtual Scancode scancode_of(std::string_view name) const = 0;
};

// The layout in force: the system's unless a test installed another.
const KeyboardLayout& keyboard_layout();
// Installs `layout` for the run (null: back to the system's).
void set_keyboard_layout(std::unique_ptr<KeyboardLayout> layout);

// The key at `code` as the player's layout names it, ready to show; the position's own name
// when the layout gives it none.
std::string key_label(Scancode code);
// The same name in lower case, as the input model names keys ("z", "left shift").
std::string key_input_name(Scancode code);

}  // namespace kb
