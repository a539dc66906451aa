#include "app/game_window.h"

#include <memory>

#include "app/device_input.h"
#include "app/options.h"
#include "app/script/script_runner.h"
#include "app/settings_window.h"
#include "app/window_loop.h"
#include "engine/ads/ad_drawer.h"
#include "engine/ads/ad_presenter.h"
#include "engine/android/android_bridge.h"
#include "engine/app_services/app_services.h"
#include "engine/audio/audio_output.h"
#include "engine/audio/audio_system.h"
#include "engine/audio/openal_audio_output.h"
#include "engine/core/engine.h"
#include "engine/input/input.h"
#include "engine/physics/physics_world.h"
#include "engine/render/render_system.h"
#include "engine/render/ui_drawer.h"
#include "engine/settings/game_settings.h"
#include "engine/ui/ui_system.h"
#include "engine/window/desktop.h"

namespace kb {

namespace {

// A full-screen ad covers the game: a click or tap goes to it (its close button closes it),
// and the back action closes it too. The game's own input is blocked meanwhile.
void route_to_fullscreen_ad(AdPresenter& ads, const FrameEvents& events, Vec2 drawable) {
    for (const InputEvent& event : events.input) {
        if (!ads.fullscreen_up()) {
            return;
        }
        if (const auto* click = std::get_if<MouseButtonEvent>(&event)) {
            if (click->down && click->button == 1) {
                ads.click(click->position, drawable);
            }
        } else if (const auto* motion = std::get_if<MouseMotionEvent>(&event)) {
            ads.pointer_moved(motion->position, drawable);
        } else if (const auto* touch = std::get_if<TouchEvent>(&event)) {
            if (touch->phase == FingerPhase::Began) {
                ads.click(touch->position, drawable);
            }
        } else if (const auto* key = std::get_if<KeyEvent>(&event)) {
            if (key->down && !key->repeat && (key->key == "escape" || key->key == "ac back")) {
                ads.press_close();
            }
        }
    }
}

// What the hooks share between frames. The hooks hold it, not this function's stack: in the
// browser the loop runs on after run_game_window has returned.
struct WindowState {
    std::unique_ptr<DeviceInput> devices;
    Vec2 drawable{1280.0f, 720.0f};
};

}  // namespace

int run_game_window(Engine& engine, const Options& options, ScriptRunner* script) {
    Input* input = engine.system<Input>();
    AppServices* app = engine.system<AppServices>();
    UiSystem* ui = engine.system<UiSystem>();
    auto state = std::make_shared<WindowState>();
    if (input != nullptr) {
        input->set_mouse_as_touch(true);  // the mouse works the on-screen controls
        state->devices = std::make_unique<DeviceInput>(*input);
    }

    AdPresenter* ads = engine.system<AdPresenter>();

    WindowLoopHooks hooks;
    if (GameSettings* settings = engine.system<GameSettings>()) {
        remember_window(hooks, *settings);
    }
    AudioSystem* audio = engine.system<AudioSystem>();
    hooks.on_ready = [ui, ads, audio, app, &engine, &options](RenderSystem& render,
                                                              OpenAlOutput& sound) {
        if (ui != nullptr) {
            attach_ui_drawing(render, *ui);
        }
        if (ads != nullptr) {
            attach_ad_drawing(render, *ads);  // over the interface
        }
        if (audio != nullptr) {
            audio->set_output(make_openal_audio_output(sound));
        }
        if (app != nullptr) {
            // Headless runs record pages and never open them.
            if (!options.headless) {
                app->set_url_opener(open_url_on_desktop);
            }
            app->set_screenshot_taker([&render](const std::filesystem::path& file) {
                render.request_screenshot(file);
                return true;
            });
        }
        if (const PhysicsWorld* physics = engine.system<PhysicsWorld>()) {
            // F3 shows where things touch: bodies, wheels on the ground, trigger zones.
            render.set_contact_source([physics] {
                std::vector<Vec3> points;
                for (const ContactPoint& c : physics->debug_contacts()) {
                    points.push_back(c.point);
                }
                return points;
            });
        }
        if (auto* bridge = engine.system<AndroidBridge>(); bridge != nullptr && !options.headless) {
            bridge->set_clipboard_writer(copy_to_clipboard);
        }
    };
    hooks.on_shutdown = [audio, app] {
        if (audio != nullptr) {
            // The sound device goes with the window: back to silence before it does.
            audio->set_output(std::make_unique<NullAudioOutput>());
        }
        if (app != nullptr) {
            app->set_url_opener({});
            app->set_screenshot_taker({});
        }
    };
    hooks.on_devices = [input](bool has_accelerometer) {
        if (input != nullptr) {
            // Without one, tilting comes from the keys instead.
            input->set_has_accelerometer(has_accelerometer);
        }
    };
    hooks.on_input = [ads, state](const FrameEvents& events) {
        if (ads != nullptr && ads->fullscreen_up()) {
            route_to_fullscreen_ad(*ads, events, state->drawable);
        }
        if (state->devices) {
            state->devices->feed(events);
        }
    };
    hooks.on_resize = [ui, state](int width, int height) {
        state->drawable = {static_cast<float>(width), static_cast<float>(height)};
        if (ui != nullptr) {
            ui->set_screen_size({static_cast<float>(width), static_cast<float>(height)});
        }
    };
    if (script != nullptr) {
        hooks.before_frame = [script] {
            script->before_frame();
            return !script->finished() && !script->failed();
        };
        hooks.longest_frame = [script] { return script->longest_next_frame(); };
    }
    if (app != nullptr) {
        const GameSettings* settings = engine.system<GameSettings>();
        hooks.frame_policy = [app, settings] {
            FramePolicy policy;
            // The boot turns vertical sync off; the player's own option turns it back on.
            policy.vsync =
                app->vsync_count() > 0 || (settings != nullptr && settings->settings().vsync);
            policy.target_fps = app->target_frame_rate() > 0 ? app->target_frame_rate() : 0.0;
            return policy;
        };
    }
    if (script != nullptr) {
        hooks.exit_code = [script](int code) {
            script->loop_ended();
            return code != 0 ? code : script->exit_code();
        };
    }
    return run_window_loop(engine, options, hooks);
}

}  // namespace kb
