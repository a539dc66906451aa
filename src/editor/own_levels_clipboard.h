#pragma once
// Where a layout's code goes when it is exported and comes from when it is imported. On the
// desktop that is the system clipboard. In the browser it is the page: a box on the page
// shows an exported code and puts it on the page's clipboard (where the browser allows it;
// else the player selects and copies it there), takes a code pasted into it, and the page's
// address may carry one (?level=CODE). Text from the page is untrusted: it is only ever
// handed to the code reader, which checks it.
#include <cstddef>
#include <optional>
#include <string>

namespace kb {

// The most text taken from the page at once; a code is far shorter, and anything longer is
// cut here and refused by the code reader as too long.
inline constexpr std::size_t kMaxPageCodeText = 64 * 1024;

// True where codes come and go through the page (the browser), false on the desktop.
bool codes_through_page();

// Puts an exported code where the player can take it. Desktop: on the clipboard (false when
// there is none). Browser: in the page's box, which also copies it to the clipboard where the
// browser lets it (the box says which); true once the box shows it.
bool offer_layout_code(const std::string& code);

// Desktop: the clipboard's text (empty when there is none). Browser: opens the page's box for
// a pasted code and gives nothing now; the code comes from take_pasted_layout_code() (a page
// with no box gives an empty text at once, as a desktop with an empty clipboard does).
std::optional<std::string> ask_for_layout_code();

// Browser: a code pasted into the page's box since the last call. Desktop: never.
std::optional<std::string> take_pasted_layout_code();

// Browser: the code in the page's address, the first time this is asked in a run (the page
// then takes it out of its address, so a reload does not import it again). Desktop: never.
std::optional<std::string> take_address_layout_code();

}  // namespace kb
