#pragma once
// A layout as a short text code a player can copy and paste: the lot, the start, the finish
// bay and every piece, packed, compressed, checksummed and written in the 64 characters that
// are safe in a page address (A-Z a-z 0-9 - _). Lengths are kept to the centimetre and turns
// to a tenth of a degree. A code carries no route, no par time, no piece names and nothing
// that writes to the saved progress (a layout's progress zones stay out): an imported layout
// is checked, and must be proven again, before it is played.
#include <cstddef>
#include <string>

#include "levels/level_file.h"

namespace kb {

// The format the codes of this build are written in; a code of another format is refused.
inline constexpr int kLayoutCodeFormat = 1;
// Longer codes are refused before anything is decoded.
inline constexpr std::size_t kMaxLayoutCodeLength = 4096;
// The most pieces a code may hold.
inline constexpr std::size_t kMaxLayoutCodePieces = 1000;

struct LayoutCodeResult {
    bool ok = false;
    std::string code;     // the code, when exporting worked
    std::string message;  // why not, in a player's words
};

// The code of a layout. Fails (with a message) only when the layout holds more than a code
// can: too many pieces, a title too long, or a number too far out to pack.
LayoutCodeResult export_layout_code(const LevelLayout& layout);

// Reads a code into `into`. On any fault `into` is left exactly as it was and the message
// says what is wrong: empty, too long, a stray character, cut short, damaged, another format,
// or a layout that fails the level checks. Spaces and line breaks round the code, and inside
// it (as a mail program may add them), are ignored. The layout read has level 0 and no route.
bool import_layout_code(const std::string& code, LevelLayout& into, std::string& message);

// A layout as the text of a level file (docs/levels.md), with `level` as its level number;
// with level 0, a player's own layout is written with its `id` instead.
std::string layout_file_text(const LevelLayout& layout, int level);

}  // namespace kb
