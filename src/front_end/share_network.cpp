#include "front_end/share_network.h"

#include "engine/android/android_bridge.h"
#include "engine/android/android_java.h"
#include "engine/audio/audio_system.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/store/store.h"

namespace kb {

void ShareNetwork::shareText() {
    if (engine().store().read("Sound") == 0 && Click) {
        play_clip_at_point(engine(), Click, transform().position());
    }
    AndroidBridge* bridge = engine().system<AndroidBridge>();
    if (bridge == nullptr) {
        log_info("Sharing is not available here");
        return;
    }
    // A bridge call that fails (no app takes the intent) ends the share at that step; the
    // player is not told and nothing is retried.
    try {
        AndroidJavaClass intent_class(*bridge, "android.content.Intent");
        AndroidJavaObject intent(*bridge, "android.content.Intent");
        intent.call("setAction", {intent_class.get_static_string("ACTION_SEND")});
        intent.call("setType", {"text/plain"});
        intent.call("putExtra", {intent_class.get_static_string("EXTRA_TEXT"), link});
        bridge->current_activity().call("startActivity", {intent});
    } catch (const AndroidJavaError& e) {
        log_info(std::string("Sharing stopped: ") + e.what());
    }
}

KB_REGISTER_COMPONENT(ShareNetwork) {
    c.op("shareText", &ShareNetwork::shareText)
        .field("link", &ShareNetwork::link)
        .field("subject", &ShareNetwork::subject);
}

}  // namespace kb
