#include "editor/own_levels_inbox.h"

#include <optional>

#include "editor/own_levels_clipboard.h"
#include "editor/own_levels_page.h"

namespace kb {

std::string OwnLevelsInbox::addressCode;

void OwnLevelsInbox::update() {
    if (!page) {
        return;
    }
    if (!address_checked_) {
        // At the first frame, after the menu's start has opened its own panels.
        address_checked_ = true;
        // The page's address is asked once a run, so a ?level= that is there but empty is
        // said to be empty.
        std::optional<std::string> code = take_address_layout_code();
        if (!addressCode.empty()) {
            code = addressCode;
            addressCode.clear();  // imported once, whatever the menu does next
        }
        if (code) {
            page->ImportFromAddress(*code);
        }
    }
    if (std::optional<std::string> pasted = take_pasted_layout_code()) {
        page->ImportPasted(*pasted);
    }
}

KB_REGISTER_COMPONENT(OwnLevelsInbox) {
    c.class_field("addressCode", &OwnLevelsInbox::addressCode, "");
}

}  // namespace kb
