// The share bridge stand-in: the intent calls of the share button, and failures off the
// device for anything else.
#include <gtest/gtest.h>

#include "engine/android/android_bridge.h"
#include "engine/core/log.h"

namespace kb {
namespace {

// Shares a text through Java-style calls and checks what the bridge makes of it. An intent gets
// its action, type and text, and only startActivity on the current activity completes the share,
// which then shows in shared_texts(), the clipboard and the log. Other classes, constants, methods
// or argument types throw AndroidJavaError and leave shared_texts() empty.
void share(AndroidBridge& bridge, const std::string& text, const std::string& type) {
    AndroidJavaClass intent_class(bridge, "android.content.Intent");
    AndroidJavaObject intent(bridge, "android.content.Intent");
    intent.call("setAction", {intent_class.get_static_string("ACTION_SEND")});
    intent.call("setType", {type});
    intent.call("putExtra", {intent_class.get_static_string("EXTRA_TEXT"), text});
    bridge.current_activity().call("startActivity", {intent});
}

TEST(AndroidBridge, ATextShareGoesToTheClipboardAndTheLog) {
    AndroidBridge bridge;
    // The log is shared by the whole process, so lines from earlier tests have to go first.
    Log::get().clear();
    share(bridge, "https://example.org/kerbside", "text/plain");
    EXPECT_EQ(bridge.shared_texts(), std::vector<std::string>{"https://example.org/kerbside"});
    EXPECT_EQ(bridge.clipboard_text(), "https://example.org/kerbside");
    EXPECT_TRUE(Log::get().contains("Shared: https://example.org/kerbside"));

    std::string clipboard;
    // Keeps a reference to the local string, which must live as long as the bridge may call the
    // writer.
    bridge.set_clipboard_writer([&](const std::string& t) {
        clipboard = t;
        return true;
    });
    share(bridge, "", "text/plain");  // an empty link shares an empty text
    EXPECT_EQ(clipboard, "");
    EXPECT_EQ(bridge.shared_texts().size(), 2u);
}

TEST(AndroidBridge, AnythingElseFailsAsOffTheDevice) {
    AndroidBridge bridge;
    EXPECT_THROW(AndroidJavaClass(bridge, "android.net.Uri"), AndroidJavaError);
    EXPECT_THROW(AndroidJavaObject(bridge, "java.lang.String"), AndroidJavaError);
    // The class is known, but constructor arguments are refused.
    EXPECT_THROW(AndroidJavaObject(bridge, "android.content.Intent", {"extra"}), AndroidJavaError);
    AndroidJavaClass intent_class(bridge, "android.content.Intent");
    EXPECT_THROW(intent_class.get_static_string("ACTION_DIAL"), AndroidJavaError);
    AndroidJavaObject intent(bridge, "android.content.Intent");
    // The method is known, but a number is no action.
    EXPECT_THROW(intent.call("setAction", {7}), AndroidJavaError);
    EXPECT_THROW(intent.call("addFlags", {1}), AndroidJavaError);
    EXPECT_THROW(share(bridge, "x", "image/png"), AndroidJavaError);
    EXPECT_TRUE(bridge.shared_texts().empty());
    // The calls refused above leave the intent usable, and a setter returns an intent again.
    EXPECT_EQ(intent.call("setType", {"text/plain"}).type_name(), "android.content.Intent");
}

}  // namespace
}  // namespace kb
