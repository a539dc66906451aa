// The share button hands the store address to the share mechanism as a plain-text intent.
#include <gtest/gtest.h>

#include "engine/android/android_bridge.h"
#include "engine/audio/audio_system.h"
#include "engine/core/engine.h"
#include "engine/services.h"
#include "engine/store/store.h"
#include "front_end/share_network.h"

namespace kb::test {
namespace {

// Each test builds its own engine on an in-memory store, puts a share component on a placed object
// and calls its handler directly. What comes out is read from two records: the texts the Android
// bridge was asked to share and the sounds the audio system was asked to play. The constructor
// does all the setup, so a test changes only the field or store key it is about before calling
// shareText().
struct ShareTest : ::testing::Test {
    ShareTest() {
        engine.set_store(Store::open_in_memory());
        install_services(engine, ServiceOptions{true, true, {}, false});
        GameObject& o = engine.create_object("ShareNetwork");
        o.transform().set_position({1.0f, 2.0f, 3.0f});
        share = &o.add_component<ShareNetwork>();
        share->Click = make_clip("click", 0.1f);
        share->link = "https://store.example/apps/kerbside";
    }
    Engine engine;
    ShareNetwork* share = nullptr;
};

TEST_F(ShareTest, SharesTheLinkExactlyWithAClickAtTheButton) {
    // The subject must not reach the shared text: the exact comparison below would fail if it were
    // joined to the link.
    share->subject = "ignored";
    share->shareText();
    auto* bridge = engine.system<AndroidBridge>();
    ASSERT_EQ(bridge->shared_texts().size(), 1u);
    EXPECT_EQ(bridge->shared_texts()[0], "https://store.example/apps/kerbside");
    const auto& record = engine.system<AudioSystem>()->record();
    ASSERT_EQ(record.size(), 1u);
    EXPECT_TRUE(record[0].one_shot);
    EXPECT_EQ(record[0].clip, "click");
    EXPECT_EQ(record[0].position, Vec3(1.0f, 2.0f, 3.0f));
}

TEST_F(ShareTest, TheSoundKeySilencesTheClickAndAnEmptyLinkSharesEmptyText) {
    // Written before the share, since the click is decided during the call.
    engine.store().write("Sound", 2);
    share->link.clear();
    share->shareText();
    EXPECT_TRUE(engine.system<AudioSystem>()->record().empty());
    auto* bridge = engine.system<AndroidBridge>();
    ASSERT_EQ(bridge->shared_texts().size(), 1u);
    EXPECT_EQ(bridge->shared_texts()[0], "");
}

}  // namespace
}  // namespace kb::test
