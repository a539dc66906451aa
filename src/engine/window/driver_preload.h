#pragma once

#include <filesystem>
#include <thread>

namespace kb {

// Loads the system's OpenGL driver library on a thread of its own while the game reads its
// saves and its first scene, so that opening the window finds it loaded: a software
// rasteriser's driver takes about 18 ms to load and link, all of it otherwise spent before
// the first frame. The window opens as before if the file is not there, or if the player
// points the driver loader elsewhere (LIBGL_DRIVERS_PATH). Desktop builds only; a no-op in
// the browser. The thread is joined when this goes.
class DriverPreload {
  public:
    // Starts loading `library`, if it is a file.
    explicit DriverPreload(const std::filesystem::path& library);
    DriverPreload(const DriverPreload&) = delete;
    DriverPreload& operator=(const DriverPreload&) = delete;
    ~DriverPreload();

    // The driver the system's loader would pick for a software or Mesa-driven display (its
    // drivers are one file under several names), or empty where it cannot be told.
    static std::filesystem::path system_driver();

    // Whether a thread was started.
    bool started() const { return thread_.joinable(); }

  private:
    std::thread thread_;
};

}  // namespace kb
