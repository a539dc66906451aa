#pragma once
// In the browser the progress file and the settings live in memory, over folders that are
// copied to and from the browser's IndexedDB. After each save this system copies them on to
// IndexedDB, one copy at a time (a save made during a copy starts another when it ends); a
// save counts as kept only once its copy has reached IndexedDB ("Progress kept in the
// browser's storage" in the log). A copy the browser refuses is reported in the save strip
// and tried again every couple of seconds, as a write the disk refuses is on the desktop.
// When the saved folders could not be read back as the page opened, nothing is copied, so
// the progress of earlier visits is never overwritten by an empty file.
#include <functional>
#include <string>

#include "engine/core/engine_system.h"

namespace kb {

class Engine;

class BrowserSaveSync : public EngineSystem {
  public:
    static constexpr float kRetrySeconds = 2.0f;
    // How long a notice stays that holds for the rest of the run (progress never kept).
    static constexpr float kForever = 1.0e9f;

    // Shows a line about the saves to the player for a number of seconds (the save strip).
    using ShowNotice = std::function<void(const std::string& text, float seconds)>;

    BrowserSaveSync(Engine& engine, ShowNotice show_notice);
    ~BrowserSaveSync() override;
    BrowserSaveSync(const BrowserSaveSync&) = delete;
    BrowserSaveSync& operator=(const BrowserSaveSync&) = delete;

    // Something was saved: copy the folders to IndexedDB as soon as possible.
    void request();
    // The browser has finished a copy (called from the page, between frames).
    void copy_done(bool ok, const std::string& error);

    void before_frame() override;

  private:
    void start_copy();

    Engine& engine_;
    ShowNotice show_notice_;
    bool enabled_ = true;
    bool in_flight_ = false;
    bool wanted_ = false;  // a save came in while a copy was running, or a copy failed
    float retry_in_ = 0.0f;
    double copy_started_ms_ = 0.0;
    std::string problem_;
};

}  // namespace kb
