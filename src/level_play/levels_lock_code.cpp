/*
 * Polls the saved progress each frame while a flag raised at start is up, switching off icons
 * whose key holds 1. The gate key splits the range into two passes, and a delayed call drops the
 * flag.
 */
#include "level_play/levels_lock_code.h"

#include <string>

#include "engine/core/engine.h"
#include "engine/store/store.h"

namespace kb {

void LevelsLockCode::start() {
    checkLevels = true;
}

void LevelsLockCode::hide_if_open(int n) {
    if (engine().store().read("Lock" + std::to_string(n)) == 1 && Lock(n)) {
        Lock(n)->set_active(false);
    }
}

void LevelsLockCode::update() {
    if (!checkLevels) {
        return;
    }
    for (int n = kFirst; n < kGate; ++n) {
        hide_if_open(n);
    }
    // Until level 29 is open the rest are not looked at, and the checking never ends.
    if (engine().store().read("Lock" + std::to_string(kGate)) != 1) {
        // With Lock35 at 1 but Lock29 at 0, icon 35 stays as it is and the next frame checks
        // again.
        return;
    }
    if (Lock(kGate)) {
        Lock(kGate)->set_active(false);
    }
    for (int n = kGate + 1; n <= kLast; ++n) {
        hide_if_open(n);
    }
    invoke("T1", 1.0f);
}

KB_REGISTER_COMPONENT(LevelsLockCode) {
    c.op("T1", &LevelsLockCode::T1).field("checkLevels", &LevelsLockCode::checkLevels);
    for (int n = LevelsLockCode::kFirst; n <= LevelsLockCode::kLast; ++n) {
        // Capturing n by value lets each getter keep its own number after the loop moves on.
        c.field("Lock" + std::to_string(n),
                [n](const LevelsLockCode& l) { return field_to_text(l.Lock(n)); });
    }
}

}  // namespace kb
