#pragma once
// The options screen, opened from the menu's settings panel and from the pause panel: the
// sound mixer (master, music, effects), the drawing quality, full screen, the window's size,
// vertical sync, the interface scale, the parking aids, and a way back to the defaults. Every
// change applies at once and is remembered in the settings file (a slider's moves are saved
// once it rests for a moment, and when the screen closes). Escape or the pad's B closes it.
#include <string>

#include "engine/core/component.h"
#include "engine/core/ref.h"

namespace kb {

class Engine;
class Slider;
class Text;
struct Settings;

class OptionsScreen : public Component {
    KB_COMPONENT(OptionsScreen)
  public:
    // Seconds a slider rests before its value is written to the settings file.
    static constexpr double kSaveDelay = 0.5;

    Ref<GameObject> panel;
    Ref<Slider> masterSlider;
    Ref<Slider> musicSlider;
    Ref<Slider> effectsSlider;
    Ref<Text> qualityLabel;
    Ref<Text> fullscreenLabel;
    Ref<Text> windowSizeLabel;
    Ref<Text> vsyncLabel;
    Ref<Text> interfaceScaleLabel;
    Ref<Text> sensorsLabel;
    Ref<Text> guideLinesLabel;
    Ref<Text> bayOutlineLabel;

    void Open();
    void Close();
    // The sliders' operations: each reads its slider.
    void MasterVolume();
    void MusicVolume();
    void EffectsVolume();
    // Buttons that step through their choices.
    void NextQuality();
    void ToggleFullscreen();
    void NextWindowSize();
    void ToggleVsync();
    void NextInterfaceScale();
    void ToggleSensors();
    void ToggleGuideLines();
    void ToggleBayOutline();
    void Defaults();

    void update() override;
    void on_destroy() override;

    // Captions, as the buttons show them.
    static std::string quality_caption(const std::string& quality);
    static std::string on_off(bool on);
    static std::string size_caption(int width, int height);

  private:
    // Applies the settings at once; the file is written now, or after kSaveDelay.
    void changed(bool save_now);
    void save_if_waiting();
    void show();
    void set_open(bool open);

    bool save_waiting_ = false;
    double save_at_ = 0.0;
    bool close_next_frame_ = false;
};

// Puts the player's settings into force: the mixer's gains, the interface scale and the
// parking aids. Display options (full screen, size, vertical sync, quality) are the window's
// to follow.
void apply_player_settings(Engine& engine);

// The screen on a canvas of its own, above the scene's panels, closed.
OptionsScreen& build_options_screen(Engine& engine);

}  // namespace kb
