#pragma once
// The engine's side of the Android bridge stand-in: the current activity and what starting
// an activity does on the desktop. Starting an ACTION_SEND intent of type "text/plain" puts
// its EXTRA_TEXT on the clipboard (through the clipboard hook the window backend installs;
// recorded only when there is none) and logs that the text was shared. Any other intent
// fails as when no app on the device accepts it.
#include <functional>
#include <string>
#include <vector>

#include "engine/android/android_java.h"
#include "engine/core/engine_system.h"

namespace kb {

class AndroidBridge : public EngineSystem {
  public:
    using ClipboardWriter = std::function<bool(const std::string& text)>;

    AndroidBridge() = default;

    AndroidJavaObject current_activity();

    void set_clipboard_writer(ClipboardWriter writer) { clipboard_ = std::move(writer); }
    // Every text shared so far, in order.
    const std::vector<std::string>& shared_texts() const { return shared_; }
    // The last text put on the clipboard (also when the hook wrote it).
    const std::string& clipboard_text() const { return clipboard_text_; }

    // Activity side: starts an intent.
    void start_activity(const AndroidJavaObject& intent);

  private:
    ClipboardWriter clipboard_;
    std::vector<std::string> shared_;
    std::string clipboard_text_;
};

}  // namespace kb
