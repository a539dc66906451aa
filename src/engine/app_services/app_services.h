#pragma once
// Application services the game asks of the platform: open a page in the browser or store
// app, quit, vertical sync and the target frame rate, and network reachability.
//
// Opening a URL is always recorded and logged. It reaches the system only through an opener
// that the desktop backend installs, which hands the address to the desktop's URL handler as
// one argument, never through a shell; headless there is no opener and nothing is opened.
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/app_services/reachability.h"
#include "engine/core/engine_system.h"

namespace kb {

class Engine;

class AppServices : public EngineSystem {
  public:
    using UrlOpener = std::function<bool(const std::string& url)>;
    using InterfaceProbe = std::function<std::vector<NetworkInterface>()>;
    using ScreenshotTaker = std::function<bool(const std::filesystem::path& file)>;

    explicit AppServices(Engine& engine) : engine_(engine) {}

    void open_url(const std::string& url);
    const std::vector<std::string>& opened_urls() const { return opened_; }
    bool was_opened(const std::string& url) const;
    void set_url_opener(UrlOpener opener) { opener_ = std::move(opener); }

    // Asks the frame loop to end after this frame.
    void quit();

    // Vertical blanks to wait per frame (0 = vertical sync off).
    int vsync_count() const { return vsync_count_; }
    void set_vsync_count(int count);
    // Frames per second the loop aims for; -1 = as fast as the display allows.
    int target_frame_rate() const { return target_frame_rate_; }
    void set_target_frame_rate(int fps);

    // Read from the machine's interfaces on each call; --offline forces not reachable.
    Reachability reachability() const;
    void set_offline(bool offline) { offline_ = offline; }
    bool offline() const { return offline_; }
    // Replaces the interface reading (tests).
    void set_interface_probe(InterfaceProbe probe) { probe_ = std::move(probe); }

    // Saves a picture of the screen; false when there is no renderer to take it.
    bool take_screenshot(const std::filesystem::path& file);
    void set_screenshot_taker(ScreenshotTaker taker) { screenshot_ = std::move(taker); }
    bool can_take_screenshots() const { return static_cast<bool>(screenshot_); }

  private:
    Engine& engine_;
    std::vector<std::string> opened_;
    UrlOpener opener_;
    InterfaceProbe probe_;
    ScreenshotTaker screenshot_;
    int vsync_count_ = 1;
    int target_frame_rate_ = -1;
    bool offline_ = false;
};

}  // namespace kb
