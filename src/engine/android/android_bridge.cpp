/*
 * Receives the `startActivity` call that `AndroidJavaObject::call` forwards, checks the intent and
 * passes its text to the clipboard hook.
 */
#include "engine/android/android_bridge.h"

#include "engine/core/log.h"

namespace kb {

namespace {

constexpr const char* kActionSend = "android.intent.action.SEND";
constexpr const char* kExtraText = "android.intent.extra.TEXT";

}  // namespace

void AndroidBridge::start_activity(const AndroidJavaObject& intent) {
    const std::string action = intent.string_field("action");
    const std::string type = intent.string_field("type");
    if (action != kActionSend || type != "text/plain") {
        throw AndroidJavaError(
            "android.content.ActivityNotFoundException: No Activity found to handle Intent { act=" +
            action + " typ=" + type + " }");
    }
    // An extra that is absent or not a string comes back empty, and is then shared as an empty
    // text.
    const std::string text = intent.extra(kExtraText);
    // Recording comes before the hook runs, so a failed copy still leaves the text in `shared_`.
    shared_.push_back(text);
    clipboard_text_ = text;
    if (clipboard_) {
        if (!clipboard_(text)) {
            log_error("Could not copy the shared text to the clipboard");
            return;
        }
        log_info("Shared: " + text + " (copied to the clipboard)");
    } else {
        log_info("Shared: " + text);
    }
}

}  // namespace kb
