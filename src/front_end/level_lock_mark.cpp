/*
 * Works out both marks afresh from the two buttons on each refresh, so nothing has to announce
 * that a level has opened.
 */
#include "front_end/level_lock_mark.h"

#include "engine/ui/button.h"
#include "front_end/panel_switch.h"

namespace kb {

void LevelLockMark::refresh() {
    if (!button) {
        return;
    }
    const bool open = button->interactable();
    // An unset nextButton counts as locked, so an open last level gets the highlight.
    const bool next_open = nextButton && nextButton->interactable();
    set_open(lockIcon, !open);
    set_open(currentMark, open && !next_open);
}

KB_REGISTER_COMPONENT(LevelLockMark) {
    c.field("button", &LevelLockMark::button)
        .field("nextButton", &LevelLockMark::nextButton)
        .field("lockIcon", &LevelLockMark::lockIcon)
        .field("currentMark", &LevelLockMark::currentMark);
}

}  // namespace kb
