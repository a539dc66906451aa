// Application services: pages opened, quitting, frame-rate settings and reachability.
#include <gtest/gtest.h>

#include "engine/app_services/app_services.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/services.h"

namespace kb {
namespace {

// Checks the application services against an engine that is never stepped: addresses handed to
// open_url, the quit request, the frame settings and reachability. Addresses are recorded and
// logged whether or not an opener is installed, and quit() only sets the request on the engine.
// Reachability is worked out from a list of interfaces supplied by a probe, and the offline switch
// overrides that list.
TEST(AppServices, UrlsAreRecordedAndOnlyTheInstalledOpenerOpensThem) {
    Engine engine;
    AppServices app(engine);
    Log::get().clear();
    // Holds characters a shell would act on; they must come through unchanged.
    const std::string page = "https://example.org/store?id=kerbside&x=$(rm -rf ~)";
    app.open_url(page);
    EXPECT_TRUE(app.was_opened(page));
    EXPECT_TRUE(Log::get().contains("Open URL: " + page));

    std::vector<std::string> handed;
    app.set_url_opener([&](const std::string& url) {
        handed.push_back(url);
        // Reports that the page could not be opened, which adds a log line but does not take the
        // address off the list.
        return false;
    });
    app.open_url("https://example.org/privacy");
    EXPECT_EQ(handed, std::vector<std::string>{"https://example.org/privacy"})
        << "the address is handed over as it is, one argument";
    EXPECT_TRUE(Log::get().contains("Could not open URL: https://example.org/privacy"));
    EXPECT_EQ(app.opened_urls().size(), 2u);

    app.quit();
    EXPECT_TRUE(engine.quit_requested());
    app.set_vsync_count(0);
    app.set_target_frame_rate(60);
    EXPECT_EQ(app.vsync_count(), 0);
    EXPECT_EQ(app.target_frame_rate(), 60);
}

TEST(AppServices, ReachabilityComesFromTheInterfacesUnlessOffline) {
    const auto lo = NetworkInterface{"lo", true, true, true};
    const auto eth_up = NetworkInterface{"eth0", true, false, true};
    // This one and eth_bare each differ from eth_up in a single flag, so each shows that losing
    // that flag alone is enough to be unreachable.
    const auto eth_down = NetworkInterface{"eth0", false, false, true};
    const auto eth_bare = NetworkInterface{"eth0", true, false, false};
    const struct {
        std::vector<NetworkInterface> interfaces;
        Reachability expected;
    } cases[] = {
        {{}, Reachability::NotReachable},
        {{lo}, Reachability::NotReachable},
        {{lo, eth_down}, Reachability::NotReachable},
        {{lo, eth_bare}, Reachability::NotReachable},
        {{lo, eth_up}, Reachability::LocalNetwork},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(classify_interfaces(c.interfaces), c.expected) << c.interfaces.size();
    }

    Engine engine;
    AppServices app(engine);
    // Replaces the machine's own interfaces, so the result does not depend on where the test runs.
    app.set_interface_probe([&] { return std::vector<NetworkInterface>{lo, eth_up}; });
    EXPECT_EQ(app.reachability(), Reachability::LocalNetwork);
    app.set_offline(true);
    EXPECT_EQ(app.reachability(), Reachability::NotReachable);

    Engine offline;  // --offline reaches the service through install_services
    // The second option is the offline switch; the probe set next would otherwise give
    // LocalNetwork, as it does above.
    install_services(offline, ServiceOptions{true, true, {}, false});
    offline.system<AppServices>()->set_interface_probe([&] {
        return std::vector<NetworkInterface>{lo, eth_up};
    });
    EXPECT_EQ(offline.system<AppServices>()->reachability(), Reachability::NotReachable);

    // This machine's own interfaces: always at least loopback.
    bool has_loopback = false;
    for (const NetworkInterface& n : read_network_interfaces()) {
        has_loopback = has_loopback || n.loopback;
    }
    EXPECT_TRUE(has_loopback);
}

}  // namespace
}  // namespace kb
