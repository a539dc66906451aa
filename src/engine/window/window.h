#pragma once
// The game window with its OpenGL context (SDL2): 3.3 core on the desktop, or OpenGL ES 3.0
// (always in the browser; on the desktop when asked, to try the phone and browser path).
// HiDPI-aware: drawing uses the drawable size, which can be larger than the window's size in screen
// units. An offscreen window draws the same pixels with no display (for screenshots and tests).
// This header uses no SDL types.
#include <memory>
#include <string>

namespace kb {

// Which OpenGL the window's context speaks.
enum class GlFlavour {
    Default,  // KERBSIDE_GL=es in the environment asks for ES; otherwise desktop (ES in a browser)
    Desktop,  // OpenGL 3.3 core (ES in a browser, which has nothing else)
    Es,       // OpenGL ES 3.0
};

// The desktop entry's id (org.kerbside.Kerbside): the window's class on X11 and its app id
// on Wayland are this, so docks and task bars match the window to its menu entry.
extern const char* const kAppId;

struct WindowSettings {
    std::string title = "kerbside";
    int width = 1280;
    int height = 720;
    bool resizable = true;
    // Opens on the whole desktop (not offscreen).
    bool fullscreen = false;
    // Draw with no display, through SDL's offscreen video driver.
    bool offscreen = false;
    // With no display, fall back to drawing offscreen rather than failing.
    bool offscreen_fallback = false;
    bool vsync = false;
    // Samples per pixel of the window itself (0: none); fewer are used if the driver has
    // not. The renderer smooths the 3D view in a target of its own, so the game asks for none.
    int multisample = 0;
    GlFlavour gl = GlFlavour::Default;
};

// Why a window could not be opened.
enum class WindowFailure {
    None,
    NoDisplay,  // no video driver could start: nothing to show a window on
    NoWindow,   // the window itself was refused
    NoContext,  // no OpenGL 3.3 core (or ES 3.0) context from the driver
};

struct PixelSize {
    int width = 0;
    int height = 0;
};

class Window {
  public:
    // Opens the window and makes its context current; null with the reason if it cannot.
    static std::unique_ptr<Window> open(const WindowSettings& settings, std::string* error,
                                        WindowFailure* failure = nullptr);
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;
    ~Window();

    PixelSize drawable_size() const;  // pixels to draw
    PixelSize size() const;           // screen units (what mouse positions are in)
    bool offscreen() const;
    bool minimised() const;
    const std::string& video_driver() const;
    // Whether the context is OpenGL ES 3.0 rather than desktop 3.3 core.
    bool gles() const;

    void set_vsync(bool on);
    bool vsync() const;
    // The display's refresh rate in frames a second; 0 where it is not known (offscreen).
    double refresh_rate() const;
    // Desktop full screen on and off (nothing happens offscreen).
    void toggle_fullscreen();
    void set_fullscreen(bool on);
    bool fullscreen() const;
    // The window's size in screen units, as the player chose it in the options.
    void set_size(int width, int height);

    void swap();

  private:
    struct Impl;
    explicit Window(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

}  // namespace kb
