/*
 * Opens an SDL window with its OpenGL context and wraps the two for the rest of the engine.
 * Window::open() starts SDL's video through init_video(), which settles the driver, then creates
 * window and context as a pair, retrying with fewer demands when the driver refuses. What succeeds
 * is kept in Impl, which the other methods work on and whose destructor takes everything down
 * again.
 */
#include "engine/window/window.h"

#include <SDL.h>

#include <cstdlib>
#include <vector>

#include "engine/core/log.h"
#include "engine/window/game_icon.h"

#ifndef KERBSIDE_APP_ID
// Only a default: a build that defines its own id replaces it.
#define KERBSIDE_APP_ID "org.kerbside.Kerbside"
#endif

namespace kb {

const char* const kAppId = KERBSIDE_APP_ID;

// Made only once init_video() has succeeded, so the destructor's SDL_QuitSubSystem() has a start
// to match. A failed open() cleans up through it too, which is why both pointers may be null. The
// context goes before its window, and the video subsystem after both.
struct Window::Impl {
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    std::string driver;
    bool gles = false;
    bool vsync = false;
    bool fullscreen = false;

    ~Impl() {
        if (context != nullptr) {
            SDL_GL_DeleteContext(context);
        }
        if (window != nullptr) {
            SDL_DestroyWindow(window);
        }
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER | SDL_INIT_SENSOR);
    }
};

namespace {

// The window's class (X11) and app id (Wayland) name the desktop entry, unless the player's
// environment names another; SDL reads both as it opens the window.
void name_the_window() {
    // The final 0 keeps a value that is already set, so the getenv() calls below read back either
    // the player's choice or kAppId.
    setenv("SDL_VIDEO_X11_WMCLASS", kAppId, 0);
    setenv("SDL_VIDEO_WAYLAND_WMCLASS", kAppId, 0);
    SDL_SetHint("SDL_VIDEO_X11_WMCLASS", std::getenv("SDL_VIDEO_X11_WMCLASS"));
    SDL_SetHint("SDL_VIDEO_WAYLAND_WMCLASS", std::getenv("SDL_VIDEO_WAYLAND_WMCLASS"));
    SDL_SetHint(SDL_HINT_APP_NAME, "kerbside");  // what the sound server lists the game as
}

#ifndef __EMSCRIPTEN__
// The game's icon on the window's title bar, task bar and dock (a page has its own).
void set_icon(SDL_Window* window) {
    constexpr int kSize = 64;
    std::vector<unsigned char> pixels = draw_game_icon(kSize);
    // The surface borrows the pixels instead of copying them, so the vector must outlive it.
    // RGBA32 means the bytes lie in the order R, G, B, A on any machine, as draw_game_icon()
    // writes them; a row is 64 * 4 = 256 bytes.
    SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(pixels.data(), kSize, kSize, 32,
                                                           kSize * 4, SDL_PIXELFORMAT_RGBA32);
    if (icon == nullptr) {
        log_info(std::string("The window has no icon: ") + SDL_GetError());
        return;
    }
    SDL_SetWindowIcon(window, icon);  // SDL keeps a copy
    SDL_FreeSurface(icon);
}
#endif

bool init_video(const WindowSettings& settings, std::string* error) {
    name_the_window();
    // Mouse and touch are kept apart: the input layer decides what a mouse press means.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    // Otherwise a full-screen window could minimise itself when the player turns to another
    // screen.
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    // Keeps the accelerometer from turning up as a joystick; the sensor subsystem started below
    // serves it instead.
    SDL_SetHint(SDL_HINT_ACCELEROMETER_AS_JOYSTICK, "0");
    const bool driver_chosen = std::getenv("SDL_VIDEODRIVER") != nullptr;
    const bool has_display =
        std::getenv("DISPLAY") != nullptr || std::getenv("WAYLAND_DISPLAY") != nullptr;
    bool offscreen = settings.offscreen;
    if (!offscreen && !driver_chosen && !has_display && settings.offscreen_fallback) {
        // Nothing to show a window on: draw offscreen straight away rather than probe for
        // a display and print why there is none.
        log_info("No display; drawing offscreen");
        offscreen = true;
    }
    if (offscreen) {
        // Override priority, because an ordinary hint gives way to SDL_VIDEODRIVER in the
        // environment.
        SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "offscreen", SDL_HINT_OVERRIDE);
    } else {
        // Clears the offscreen override that an earlier call may have left, which would otherwise
        // make this window invisible as well.
        SDL_ResetHint(SDL_HINT_VIDEODRIVER);
        if (!driver_chosen && std::getenv("WAYLAND_DISPLAY") == nullptr && has_display) {
            SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");  // no Wayland to look for
        }
    }
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        const std::string why = SDL_GetError();
        // A second try makes sense only if the first was not offscreen already, the caller accepts
        // offscreen drawing and the player named no driver; a named driver that fails is reported,
        // not replaced.
        if (offscreen || !settings.offscreen_fallback || driver_chosen) {
            *error = "cannot open a window: " + why;
            return false;
        }
        log_info("No display (" + why + "); drawing offscreen");
        SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "offscreen", SDL_HINT_OVERRIDE);
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            *error = std::string("cannot open a window: ") + SDL_GetError();
            return false;
        }
    }
    const char* driver = SDL_GetCurrentVideoDriver();
    // An offscreen driver is accepted when the settings or the player's environment asked for it,
    // or when the fallback is allowed.
    if (!offscreen && !driver_chosen && !settings.offscreen_fallback && driver != nullptr &&
        std::string(driver) == "offscreen") {
        // SDL fell back to its invisible driver by itself: a game window nobody can see.
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        *error = "cannot open a window: there is no display";
        return false;
    }
    // Controllers and sensors are optional extras.
    SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER);
    SDL_InitSubSystem(SDL_INIT_SENSOR);
    return true;
}

// The setting comes first, then KERBSIDE_GL, then desktop. GlFlavour::Desktop therefore gives
// desktop even with KERBSIDE_GL=es, and an unknown value is logged and counts as desktop.
bool wants_gles(GlFlavour flavour) {
#if defined(__EMSCRIPTEN__)
    (void)flavour;
    return true;  // WebGL 2 is OpenGL ES 3.0
#else
    if (flavour != GlFlavour::Default) {
        return flavour == GlFlavour::Es;
    }
    const char* choice = std::getenv("KERBSIDE_GL");
    if (choice == nullptr || *choice == '\0' || std::string(choice) == "desktop") {
        return false;
    }
    if (std::string(choice) == "es") {
        return true;
    }
    log_error(std::string("KERBSIDE_GL=") + choice +
              " is neither \"es\" nor \"desktop\"; using desktop OpenGL");
    return false;
#endif
}

}  // namespace

std::unique_ptr<Window> Window::open(const WindowSettings& settings, std::string* error,
                                     WindowFailure* failure) {
    std::string ignored;
    if (error == nullptr) {
        error = &ignored;
    }
    WindowFailure ignored_failure = WindowFailure::None;
    if (failure == nullptr) {
        failure = &ignored_failure;
    }
    *failure = WindowFailure::None;
    if (!init_video(settings, error)) {
        *failure = WindowFailure::NoDisplay;
        return nullptr;
    }
    auto impl = std::make_unique<Impl>();
    impl->driver = SDL_GetCurrentVideoDriver() != nullptr ? SDL_GetCurrentVideoDriver() : "";
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
    if (settings.resizable) {
        flags |= SDL_WINDOW_RESIZABLE;
    }
    if (settings.fullscreen && !settings.offscreen) {
        flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    }
    // The window and a context of one flavour; false (with the reason) when the driver has none.
    const auto create = [&](bool gles) {
        // Set on each attempt, so gles() ends up telling the flavour that worked.
        impl->gles = gles;
        const char* context_name = gles ? "OpenGL ES 3.0" : "OpenGL 3.3";
        // The attributes have to be set before SDL_CreateWindow(), which picks the window's pixel
        // format from them.
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, gles ? 0 : 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK,
                            gles ? SDL_GL_CONTEXT_PROFILE_ES : SDL_GL_CONTEXT_PROFILE_CORE);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
        SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
        SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
        SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
        // Smooth edges with four samples a pixel where the driver offers it.
        for (int samples : {settings.multisample, 0}) {
            SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, samples > 0 ? 1 : 0);
            SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, samples);
            impl->window =
                SDL_CreateWindow(settings.title.c_str(), SDL_WINDOWPOS_CENTERED,
                                 SDL_WINDOWPOS_CENTERED, settings.width, settings.height, flags);
            if (impl->window == nullptr) {
                *error = std::string("cannot open a window: ") + SDL_GetError();
                *failure = WindowFailure::NoWindow;
                continue;
            }
            impl->context = SDL_GL_CreateContext(impl->window);
            if (impl->context != nullptr) {
                return true;
            }
            *error = std::string("cannot get an ") + context_name + " context: " + SDL_GetError();
            *failure = WindowFailure::NoContext;
            // The window goes as well as the context: its pixel format is fixed at creation, so a
            // try without multisampling needs a new one.
            SDL_DestroyWindow(impl->window);
            impl->window = nullptr;
            // With no multisampling asked for, both rounds would be the same, so the first refused
            // context ends the loop.
            if (samples == 0) {
                break;
            }
        }
        return false;
    };
    const bool gles = wants_gles(settings.gl);
    // ES is tried only when a context was refused, not a window, and only if the caller left the
    // flavour open. KERBSIDE_GL=desktop still counts as open, since the setting itself stays
    // Default.
    if (!create(gles) && *failure == WindowFailure::NoContext && !gles &&
        settings.gl == GlFlavour::Default) {
        // A driver with no OpenGL 3.3 core may still have OpenGL ES 3.0, which the renderer
        // draws with as well (as in the browser).
        const std::string desktop_error = *error;
        log_info("No OpenGL 3.3 context (" + desktop_error + "); trying OpenGL ES 3.0");
        if (!create(true)) {
            *error = desktop_error + "; " + *error;
        }
    }
    if (impl->context == nullptr) {
        return nullptr;
    }
    // An attempt that failed before the one that worked has left its reason here.
    error->clear();
    *failure = WindowFailure::None;
    impl->fullscreen = (flags & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
    SDL_GL_MakeCurrent(impl->window, impl->context);
#ifndef __EMSCRIPTEN__
    set_icon(impl->window);
#endif
    // The constructor is private, so std::make_unique cannot reach it.
    std::unique_ptr<Window> window(new Window(std::move(impl)));
    // Comes after the context is made current, since SDL applies the swap interval to the current
    // context.
    window->set_vsync(settings.vsync);
    return window;
}

Window::Window(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

Window::~Window() = default;

PixelSize Window::drawable_size() const {
    PixelSize s;
    SDL_GL_GetDrawableSize(impl_->window, &s.width, &s.height);
    return s;
}

PixelSize Window::size() const {
    PixelSize s;
    SDL_GetWindowSize(impl_->window, &s.width, &s.height);
    return s;
}

bool Window::offscreen() const {
    // Goes by the driver that is running, not by the settings, so a window that fell back to
    // offscreen drawing counts too.
    return impl_->driver == "offscreen";
}

bool Window::minimised() const {
    const Uint32 flags = SDL_GetWindowFlags(impl_->window);
    // A hidden window counts as minimised, as neither shows anything.
    return (flags & (SDL_WINDOW_MINIMIZED | SDL_WINDOW_HIDDEN)) != 0;
}

const std::string& Window::video_driver() const {
    return impl_->driver;
}

bool Window::gles() const {
    return impl_->gles;
}

void Window::set_vsync(bool on) {
    if (SDL_GL_SetSwapInterval(on ? 1 : 0) != 0 && on) {
        log_info(std::string("Vertical sync is not available: ") + SDL_GetError());
    }
    // Holds what was asked for even where the driver refused, so vsync() tells the setting and not
    // what the driver does.
    impl_->vsync = on;
}

bool Window::vsync() const {
    return impl_->vsync;
}

double Window::refresh_rate() const {
    SDL_DisplayMode mode{};
    if (offscreen() || SDL_GetWindowDisplayMode(impl_->window, &mode) != 0) {
        return 0.0;
    }
    // SDL gives 0 for a rate it does not know.
    return mode.refresh_rate > 0 ? static_cast<double>(mode.refresh_rate) : 0.0;
}

void Window::toggle_fullscreen() {
    if (offscreen()) {
        return;
    }
    const bool on = !impl_->fullscreen;
    // The flag changes only when SDL agrees, so after a refusal fullscreen() still tells the
    // window's real state and the next toggle tries the same switch again.
    if (SDL_SetWindowFullscreen(impl_->window, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) == 0) {
        impl_->fullscreen = on;
    } else {
        log_error(std::string("Cannot switch full screen: ") + SDL_GetError());
    }
}

bool Window::fullscreen() const {
    return impl_->fullscreen;
}

void Window::set_fullscreen(bool on) {
    // Asking for the state the window is already in does nothing, so repeated calls do not flip it
    // back.
    if (on != impl_->fullscreen) {
        toggle_fullscreen();
    }
}

void Window::set_size(int width, int height) {
    // A size without area is ignored and the window keeps the one it has.
    if (width <= 0 || height <= 0) {
        return;
    }
    // A window in full screen takes the size when it comes back to the desktop.
    SDL_SetWindowSize(impl_->window, width, height);
}

void Window::swap() {
    SDL_GL_SwapWindow(impl_->window);
}

}  // namespace kb
