/*
 * Carries each reported save from the in-memory folders to IndexedDB. The store's saved callback
 * leads to request(), which starts an asynchronous copy; the page answers through an exported C
 * function that hands the result to the live object. Success starts the next copy if one is
 * wanted, while failure leaves before_frame() to count down to a retry.
 */
#include "engine/store/browser_save_sync.h"

#include <emscripten/emscripten.h>

#include <cstdlib>

#include <string>
#include <utility>

#include "engine/core/engine.h"
#include "engine/core/game_time.h"
#include "engine/core/log.h"
#include "engine/store/store.h"

namespace {

// The page's callback carries no object pointer, so it finds its target here. Null outside the
// object's lifetime, which makes a late answer a no-op.
kb::BrowserSaveSync* live_sync = nullptr;

}  // namespace

extern "C" EMSCRIPTEN_KEEPALIVE void kerbside_save_copy_done(int ok, const char* error) {
    if (live_sync != nullptr) {
        live_sync->copy_done(ok != 0, error != nullptr ? error : "");
    }
}

// clang-format off
// (JavaScript: the formatter would split its operators.)

// Copies the mounted save folders to IndexedDB; reports through kerbside_save_copy_done.
EM_JS(void, start_save_copy, (), {
    FS.syncfs(false, function(error) {
        var where = allocateUTF8(error ? Module["kerbsideStorageErrorWords"](error) : "");
        // The receiver copies the text into a std::string during this call, so it can be freed
        // right after.
        _kerbside_save_copy_done(error ? 0 : 1, where);
        _free(where);
    });
});

// Why the save folders could not be read back as the page opened; empty when they were.
EM_JS(char*, save_load_error, (), {
    return allocateUTF8(Module["kerbsideSaveLoadError"] || "");
});

// clang-format on

namespace kb {

BrowserSaveSync::BrowserSaveSync(Engine& engine, ShowNotice show_notice)
    : engine_(engine), show_notice_(std::move(show_notice)) {
    live_sync = this;
    char* error = save_load_error();
    const std::string why = error != nullptr ? error : "";
    // The text was allocated on the JavaScript side and belongs to the caller, hence the copy into
    // `why` first.
    std::free(error);
    if (!why.empty()) {
        enabled_ = false;
        const std::string message =
            "Progress is not being kept: " + why + ". Earlier progress stays as it was";
        log_error(message);
        if (show_notice_) {
            // Nothing is kept for the whole run: the notice stays up all the while.
            show_notice_(message, kForever);
        }
    }
    if (engine_.has_store()) {
        engine_.store().set_on_saved([this] { request(); });
    }
}

BrowserSaveSync::~BrowserSaveSync() {
    if (engine_.has_store()) {
        // The callback captures `this`, so it must not outlive the object.
        engine_.store().set_on_saved({});
    }
    live_sync = nullptr;
}

void BrowserSaveSync::request() {
    if (!enabled_) {
        return;
    }
    if (in_flight_) {
        // However many saves arrive during a copy, they share one follow-up copy.
        wanted_ = true;
        return;
    }
    start_copy();
}

void BrowserSaveSync::start_copy() {
    in_flight_ = true;
    // Cleared before the copy begins, so a save arriving while it runs can set it again.
    wanted_ = false;
    copy_started_ms_ = emscripten_get_now();
    start_save_copy();
}

void BrowserSaveSync::copy_done(bool ok, const std::string& error) {
    in_flight_ = false;
    if (ok) {
        if (!problem_.empty()) {
            log_info("The browser takes the saved progress again");
        }
        problem_.clear();
        const long ms = static_cast<long>(emscripten_get_now() - copy_started_ms_ + 0.5);
        log_info("Progress kept in the browser's storage (" + std::to_string(ms) +
                 " ms after the save)");
        if (wanted_) {
            start_copy();
        }
        return;
    }
    const std::string why = "the browser refused to keep it (" + error + ")";
    // The same refusal repeated is logged once, though the notice below is renewed at each
    // failure.
    if (why != problem_) {
        log_error("Could not store preference value: " + why);
    }
    problem_ = why;
    wanted_ = true;
    retry_in_ = kRetrySeconds;
    if (show_notice_) {
        show_notice_("Progress could not be saved: " + why + ". Trying again",
                     kRetrySeconds + 0.5f);
    }
}

void BrowserSaveSync::before_frame() {
    if (!enabled_ || in_flight_ || !wanted_) {
        return;
    }
    if (!problem_.empty()) {
        // Only this path waits: a new save during the countdown goes through request() and copies
        // at once.
        retry_in_ -= engine_.time().unscaled_delta_time();
        if (retry_in_ > 0.0f) {
            return;
        }
    }
    start_copy();
}

}  // namespace kb
