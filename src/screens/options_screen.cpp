/*
 * Builds the options screen and runs it: widgets call an operation by name, the operation edits
 * the shared GameSettings, and changed() puts the result into force, redraws the captions and
 * saves. Button choices are saved at once, while slider moves wait on a timer that update()
 * watches. The component sits on the canvas and not on the panel it hides, so update() still runs
 * while the screen is closed. Two builders, one for desktops and one for thumbs, make the same
 * widgets under the same names, which the focus order relies on.
 */
#include "screens/options_screen.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

#include "advertising/ads_pelmar_quorin.h"
#include "engine/audio/audio_system.h"
#include "engine/core/engine.h"
#include "engine/input/input.h"
#include "engine/settings/game_settings.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/focus.h"
#include "engine/ui/image.h"
#include "engine/ui/scroll_area.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_builders.h"
#include "engine/ui/ui_system.h"
#include "screens/driving_look.h"
#include "screens/panel_cards.h"
#include "vehicle_controls/parking_sensors.h"
#include "vehicle_controls/reverse_guide.h"
#include "world/scene_looks.h"

namespace kb {

namespace {

// NextQuality steps through these in this order. They are the words kept in the settings, and
// quality_caption turns them into what the button shows.
constexpr std::array<const char*, 4> kQualities{"auto", "low", "medium", "high"};
// Keep these in rising order of area: NextWindowSize takes the first one larger than the window,
// so an entry out of order could be skipped.
constexpr std::array<std::pair<int, int>, 4> kWindowSizes{
    {{1280, 720}, {1600, 900}, {1920, 1080}, {2560, 1440}}};
// The interface scale is a whole number of percent, and each press of its button moves it to the
// next multiple of this step.
constexpr int kScaleStep = 10;  // percent

// Gains are kept in whole percents, as the settings file writes them.
float whole_percent(float gain) {
    // A slider at 0.337 gives 33.7, rounds to 34 and is stored as 0.34.
    return static_cast<float>(std::round(gain * 100.0f)) / 100.0f;
}

// The settings to write to, or null when the engine has no GameSettings, in which case the
// operations do nothing. An operation that writes through this must then call changed(), or the
// new value is neither applied here nor saved.
Settings* edit(Engine& engine) {
    GameSettings* settings = engine.system<GameSettings>();
    return settings != nullptr ? &settings->edit() : nullptr;
}

}  // namespace

// Copies the settings out to the systems that use them. Audio and interface are each looked up and
// skipped when absent, so one missing system does not keep the others from being set.
void apply_player_settings(Engine& engine) {
    const GameSettings* settings = engine.system<GameSettings>();
    if (settings == nullptr) {
        return;
    }
    const Settings& s = settings->settings();
    if (AudioSystem* audio = engine.system<AudioSystem>()) {
        audio->set_mixer({s.master_volume, s.music_volume, s.effects_volume});
    }
    if (UiSystem* ui = engine.system<UiSystem>()) {
        // The setting is in percent and the interface takes a factor: 120 becomes 1.2.
        ui->set_interface_scale(static_cast<float>(s.interface_scale) / 100.0f);
    }
    // The aids' switches are static, so they are set here without looking up an instance of any
    // aid.
    ParkingSensors::enabled = s.parking_sensors;
    ReverseGuide::enabled = s.guide_lines;
    BayOutlineAid::enabled = s.bay_outline;
}

// Raises the first letter of the stored word, so "medium" reads "Medium". A word outside the list
// is treated the same way, and an empty one comes back empty.
std::string OptionsScreen::quality_caption(const std::string& quality) {
    if (quality == "auto") {
        return "Auto";
    }
    std::string out = quality;
    if (!out.empty()) {
        // toupper is defined only for unsigned char values and EOF, so a plain char that may be
        // negative is converted first.
        out[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(out[0])));
    }
    return out;
}

std::string OptionsScreen::on_off(bool on) {
    return on ? "On" : "Off";
}

std::string OptionsScreen::size_caption(int width, int height) {
    return std::to_string(width) + " x " + std::to_string(height);
}

// Shared by Open and Close, so that the panel, the banner and the settings' open flag change
// together.
void OptionsScreen::set_open(bool open) {
    if (panel) {
        panel->set_active(open);
    }
    // The large banner of the panels beneath would cover the screen's lower rows.
    AdsPelmarQuorin::ask([open](AdsPelmarQuorin& ads) {
        if (open) {
            ads.HideLargePelmarBanner();
        } else {
            ads.ShowLargePelmarBanner();
        }
    });
    // GameSettings holds the flag that tells others a screen of this kind is open. It must come
    // down again on each way out, which is why on_destroy lowers it too.
    if (GameSettings* settings = engine().system<GameSettings>()) {
        settings->set_bindings_screen_open(open);
    }
}

void OptionsScreen::Open() {
    // A close request left from an earlier visit would otherwise shut the screen on its first
    // update.
    close_next_frame_ = false;
    set_open(true);
    // Fills in the captions and sliders now, so that the screen does not appear with the builders'
    // blank captions or with old values.
    show();
}

void OptionsScreen::Close() {
    close_next_frame_ = false;
    // A slider moved less than kSaveDelay ago has not been written yet, so it is saved here
    // without waiting for the timer.
    save_if_waiting();
    set_open(false);
}

// When the component goes away no later update() can finish a waiting save, so it is done here.
// The open flag is lowered only if the panel is still showing, since Close has already lowered it
// otherwise.
void OptionsScreen::on_destroy() {
    save_if_waiting();
    if (panel && panel->active_in_hierarchy()) {
        if (GameSettings* settings = engine().system<GameSettings>()) {
            settings->set_bindings_screen_open(false);
        }
    }
}

// The last step of each operation that alters a setting. A slider passes false, so a drag makes
// one write at its end: moves at 10.0 s and 10.3 s set the save for 10.5 s and then 10.8 s, and
// only the last stands.
void OptionsScreen::changed(bool save_now) {
    apply_player_settings(engine());
    show();
    if (save_now) {
        // This save writes the slider's waiting change as well, so the timer has nothing left to
        // do.
        save_waiting_ = false;
        if (GameSettings* settings = engine().system<GameSettings>()) {
            settings->save();
        }
        return;
    }
    save_waiting_ = true;
    // Unscaled time, because the screen also opens over the pause panel, where scaled game time
    // may stand still and the save would never come due.
    save_at_ = engine().time().unscaled_time() + kSaveDelay;
}

// The flag is cleared before saving, so the timer, Close and on_destroy can each call this and the
// change is written once.
void OptionsScreen::save_if_waiting() {
    if (!save_waiting_) {
        return;
    }
    save_waiting_ = false;
    if (GameSettings* settings = engine().system<GameSettings>()) {
        settings->save();
    }
}

// Run by the slider's own operation. It takes no argument and reads the value back from the
// slider, so it does nothing until a builder has filled in masterSlider.
void OptionsScreen::MasterVolume() {
    if (Settings* s = edit(engine()); s != nullptr && masterSlider) {
        s->master_volume = whole_percent(masterSlider->value());
        // The stored gain is rounded but the slider's is not; show(), called by changed(), then
        // moves the slider onto the rounded value.
        changed(false);
    }
}

void OptionsScreen::MusicVolume() {
    if (Settings* s = edit(engine()); s != nullptr && musicSlider) {
        s->music_volume = whole_percent(musicSlider->value());
        changed(false);
    }
}

void OptionsScreen::EffectsVolume() {
    if (Settings* s = edit(engine()); s != nullptr && effectsSlider) {
        s->effects_volume = whole_percent(effectsSlider->value());
        changed(false);
    }
}

// Steps to the next word and wraps round: "medium" is at index 2 and gives 3, "high", while "high"
// gives 4, which the remainder turns into 0, "auto".
void OptionsScreen::NextQuality() {
    if (Settings* s = edit(engine())) {
        const auto* at = std::find(kQualities.begin(), kQualities.end(), s->quality);
        // A word that is not in the list starts again at "auto", the first entry.
        const std::size_t i =
            at == kQualities.end() ? 0 : static_cast<std::size_t>(at - kQualities.begin()) + 1;
        s->quality = kQualities[i % kQualities.size()];
        changed(true);
    }
}

// apply_player_settings does not touch the window, so here the setting is only flipped, shown and
// saved. The window size and vertical sync work the same way.
void OptionsScreen::ToggleFullscreen() {
    if (Settings* s = edit(engine())) {
        s->fullscreen = !s->fullscreen;
        changed(true);
    }
}

void OptionsScreen::NextWindowSize() {
    if (Settings* s = edit(engine())) {
        // The next listed size larger than the window's now, or round to the first.
        std::pair<int, int> next = kWindowSizes.front();
        // Sizes are compared by area, so a window dragged to a size off the list still finds its
        // place: 1366 x 768 goes to 1600 x 900. At 2560 x 1440 or above nothing is larger, and the
        // first size stands.
        for (const auto& size : kWindowSizes) {
            if (size.first * size.second > s->window_width * s->window_height) {
                next = size;
                break;
            }
        }
        s->window_width = next.first;
        s->window_height = next.second;
        changed(true);
    }
}

void OptionsScreen::ToggleVsync() {
    if (Settings* s = edit(engine())) {
        s->vsync = !s->vsync;
        changed(true);
    }
}

void OptionsScreen::NextInterfaceScale() {
    if (Settings* s = edit(engine())) {
        // Whole-number division brings a value between steps onto the grid: 125 / 10 is 12, plus 1
        // is 13, giving 130. A value already on the grid, such as 120, also gives 130.
        const int next = (s->interface_scale / kScaleStep + 1) * kScaleStep;
        s->interface_scale =
            next > Settings::kMaxInterfaceScale ? Settings::kMinInterfaceScale : next;
        changed(true);
    }
}

// For the three parking aids changed() copies the flipped setting into the aid's static switch, so
// the aid follows at once.
void OptionsScreen::ToggleSensors() {
    if (Settings* s = edit(engine())) {
        s->parking_sensors = !s->parking_sensors;
        changed(true);
    }
}

void OptionsScreen::ToggleGuideLines() {
    if (Settings* s = edit(engine())) {
        s->guide_lines = !s->guide_lines;
        changed(true);
    }
}

void OptionsScreen::ToggleBayOutline() {
    if (Settings* s = edit(engine())) {
        s->bay_outline = !s->bay_outline;
        changed(true);
    }
}

void OptionsScreen::Defaults() {
    if (Settings* s = edit(engine())) {
        // The key bindings have their own screen and their own Defaults.
        Settings fresh;
        // The bindings must be copied before the whole of the settings is overwritten, or the
        // player's keys would be lost with the rest.
        fresh.bindings = s->bindings;
        *s = fresh;
        changed(true);
    }
}

// Brings the widgets into line with the settings. Without a GameSettings it shows the default
// values, and a widget that has not been built is passed over.
void OptionsScreen::show() {
    const GameSettings* settings = engine().system<GameSettings>();
    const Settings s = settings != nullptr ? settings->settings() : Settings{};
    const std::pair<Ref<Slider>*, float> sliders[] = {{&masterSlider, s.master_volume},
                                                      {&musicSlider, s.music_volume},
                                                      {&effectsSlider, s.effects_volume}};
    for (const auto& [slider, value] : sliders) {
        // The slider is touched only when it differs from the setting, since this runs on each
        // update while the screen is open. The write goes past the slider's operation, so that
        // showing a value does not count as the player changing it.
        if (*slider && (*slider)->value() != value) {
            (*slider)->set_value_silently(value);
        }
    }
    const std::pair<Ref<Text>*, std::string> captions[] = {
        {&qualityLabel, quality_caption(s.quality)},
        {&fullscreenLabel, on_off(s.fullscreen)},
        {&windowSizeLabel, size_caption(s.window_width, s.window_height)},
        {&vsyncLabel, on_off(s.vsync)},
        {&interfaceScaleLabel, std::to_string(s.interface_scale) + " %"},
        {&sensorsLabel, on_off(s.parking_sensors)},
        {&guideLinesLabel, on_off(s.guide_lines)},
        {&bayOutlineLabel, on_off(s.bay_outline)},
    };
    for (const auto& [label, text] : captions) {
        if (*label) {
            (*label)->set_text(text);
        }
    }
}

// The save timer comes first, ahead of the return for a hidden panel, so a waiting save is still
// written if the panel was hidden by something other than Close.
void OptionsScreen::update() {
    if (save_waiting_ && engine().time().unscaled_time() >= save_at_) {
        save_if_waiting();
    }
    if (!panel || !panel->active_in_hierarchy()) {
        return;
    }
    // Tested before this update reads the keys, so a request made below is acted on by the next
    // update and not by the same one.
    if (close_next_frame_) {
        Close();  // a frame late, so that the Escape that closed it reaches no panel beneath
        return;
    }
    // Full screen may change under the screen (F11): the captions follow.
    show();
    // The close keys are read only while the panel is showing; with no input system the screen can
    // still be closed by its Done button.
    const Input* input = engine().system<Input>();
    if (input != nullptr &&
        (input->key_down("escape") || input->back_pressed() || input->pad_button_down("b"))) {
        close_next_frame_ = true;
    }
}

namespace {

// The mixer's gains in force, for scripts to read.
std::string mixer_gain(const OptionsScreen& screen, float AudioSystem::MixerGains::*gain) {
    // The gain is chosen by a pointer to member, so one function serves the three fields. With no
    // audio system it reports zero.
    const AudioSystem* audio = screen.engine().system<AudioSystem>();
    return format_float(audio != nullptr ? audio->mixer().*gain : 0.0f);
}

}  // namespace

// The names given to op() are the strings the builders pass to their buttons and sliders, so a
// renamed operation must be changed in both places. The mixer fields read the gains from the audio
// system, not from the settings, and so show what was really applied.
KB_REGISTER_COMPONENT(OptionsScreen) {
    c.field("panel", &OptionsScreen::panel)
        .field(
            "mixerMaster",
            [](const OptionsScreen& s) { return mixer_gain(s, &AudioSystem::MixerGains::master); })
        .field(
            "mixerMusic",
            [](const OptionsScreen& s) { return mixer_gain(s, &AudioSystem::MixerGains::music); })
        .field(
            "mixerEffects",
            [](const OptionsScreen& s) { return mixer_gain(s, &AudioSystem::MixerGains::effects); })
        .op("Open", &OptionsScreen::Open)
        .op("Close", &OptionsScreen::Close)
        .op("MasterVolume", &OptionsScreen::MasterVolume)
        .op("MusicVolume", &OptionsScreen::MusicVolume)
        .op("EffectsVolume", &OptionsScreen::EffectsVolume)
        .op("NextQuality", &OptionsScreen::NextQuality)
        .op("ToggleFullscreen", &OptionsScreen::ToggleFullscreen)
        .op("NextWindowSize", &OptionsScreen::NextWindowSize)
        .op("ToggleVsync", &OptionsScreen::ToggleVsync)
        .op("NextInterfaceScale", &OptionsScreen::NextInterfaceScale)
        .op("ToggleSensors", &OptionsScreen::ToggleSensors)
        .op("ToggleGuideLines", &OptionsScreen::ToggleGuideLines)
        .op("ToggleBayOutline", &OptionsScreen::ToggleBayOutline)
        .op("Defaults", &OptionsScreen::Defaults);
}

namespace {

// The height of row 0, measured down from the card's top edge; each further row lies kRowStep
// lower.
constexpr float kRowTop = -165.0f;
constexpr float kRowStep = 56.0f;
constexpr int kSecondGroupRow = 4;  // the parking aids' heading, set a little apart
constexpr float kGroupGap = 16.0f;

// Rows of the left column (x < 0) have two groups; the right column has one.
float row_y(int row, float x) {
    // Row 5 on the left lies at -165 - 280 - 16 = -461, and on the right at -445. The sign of x
    // alone tells the columns apart.
    const bool apart = x < 0.0f && row >= kSecondGroupRow;
    return kRowTop - kRowStep * static_cast<float>(row) - (apart ? kGroupGap : 0.0f);
}

// A caption on the left of a row, in the column centred at `x`.
void row_label(GameObject& card, const std::string& name, float x, int row,
               const std::string& text) {
    // The label is named after its control with "Name" added, which keeps it distinct from the
    // control in searches by name.
    Text& label = make_label(card, name + "Name",
                             at({0.5f, 1.0f}, {x - 120.0f, row_y(row, x)}, {270, 44}), text, 28);
    label.alignment = LabelAlign::Left;
}

// A button on the right of a row whose caption shows the choice in force.
Ref<Text> row_choice(GameObject& card, OptionsScreen& screen, const std::string& op, float x,
                     int row, const std::string& title) {
    row_label(card, op, x, row, title);
    // The operation's name also serves as the button's object name, which is how
    // build_options_screen finds it for the focus order. The caption is a blank until show()
    // writes the choice in force.
    Button& button = make_button(card, op, at({0.5f, 1.0f}, {x + 140.0f, row_y(row, x)}, {220, 48}),
                                 " ", screen, op);
    button.get_component<Image>()->color = kControlColor;
    // This relies on make_button naming its caption child after the button with "Label" added.
    Text& caption = *button.game_object().find_child(op + "Label")->get_component<Text>();
    caption.font_size = 28;
    return ref_to(caption);
}

// Slider and operation have separate names here, as in "MasterSlider" and "MasterVolume". The
// track runs from 0 to 1, the range of a gain, and show() moves the handle to the stored value.
Ref<Slider> row_slider(GameObject& card, OptionsScreen& screen, const std::string& name,
                       const std::string& op, float x, int row, const std::string& title) {
    row_label(card, name, x, row, title);
    return ref_to(make_slider(card, name, at({0.5f, 1.0f}, {x + 140.0f, row_y(row, x)}, {220, 34}),
                              0.0f, 1.0f, 1.0f, screen, op));
}

void heading(GameObject& card, const std::string& name, float x, int row, const std::string& text) {
    // Raised 8 units above its row's line, which sets it a little further from the controls below:
    // "Parking aids" in row 4 lies at -405 + 8 = -397.
    Text& label =
        make_label(card, name, at({0.5f, 1.0f}, {x, row_y(row, x) + 8.0f}, {500, 40}), text, 30);
    label.bold = true;
}

// On a desktop: two columns of rows at their reference sizes, the way out at the foot.
void build_desktop(GameObject& card, OptionsScreen& screen);

// Where thumbs play: the same rows in the same two columns, each control a thumb tall, in a
// list that scrolls between the title and the Defaults and Done buttons, which stay put.
namespace thumbs {

// Column centres measured from the middle of a row, which is itself stretched to the list's width.
constexpr float kLeft = -280.0f;
constexpr float kRight = 280.0f;

// Heights are zero here and in the helpers below because each widget is centred in its own row,
// and the list places the rows.
void caption(GameObject& row, const std::string& name, float x, const std::string& text) {
    Text& label =
        make_label(row, name + "Name", at({0.5f, 0.5f}, {x - 130.0f, 0}, {250, 44}), text, 28);
    label.alignment = LabelAlign::Left;
}

// The counterpart of row_choice for a scrolling row: same names and same caption lookup, but the
// button's height is the thumb size passed in.
Ref<Text> choice(GameObject& row, OptionsScreen& screen, const std::string& op, float x,
                 const std::string& title, float thumb) {
    caption(row, op, x, title);
    Button& button =
        make_button(row, op, at({0.5f, 0.5f}, {x + 125.0f, 0}, {200, thumb}), " ", screen, op);
    button.get_component<Image>()->color = kControlColor;
    Text& text = *button.game_object().find_child(op + "Label")->get_component<Text>();
    text.font_size = 28;
    return ref_to(text);
}

// The slider gets the full thumb height too, so that it is as easy to hit as the buttons.
Ref<Slider> slider(GameObject& row, OptionsScreen& screen, const std::string& name,
                   const std::string& op, float x, const std::string& title, float thumb) {
    caption(row, name, x, title);
    return ref_to(make_slider(row, name, at({0.5f, 0.5f}, {x + 125.0f, 0}, {200, thumb}), 0.0f,
                              1.0f, 1.0f, screen, op));
}

// Takes no row number, unlike the desktop heading, since the row object already fixes its height.
void heading(GameObject& row, const std::string& name, float x, const std::string& text) {
    make_label(row, name, at({0.5f, 0.5f}, {x, 0}, {500, 40}), text, 30).bold = true;
}

void build(GameObject& card, OptionsScreen& screen) {
    const ThumbMetrics m = thumb_metrics(card);
    const float t = m.thumb;
    // The foot: the way out, a thumb tall, always in view below the list.
    make_thumb_foot(card, screen, "Options", 125.0f, t);
    // The list's bottom margin is the foot's own height above the edge, plus the thumb-high
    // buttons, plus 30 units of clear space, so the rows never run under Defaults and Done.
    ScrollArea& list = make_thumb_row_list(card, "OptionsRows", 80.0f, kThumbFootY + t + 30.0f, m);
    // The heading row holds no control, so it can be lower than a thumb and leave more height for
    // the others.
    GameObject& r0 = add_thumb_row(list, "OptionsLine0", 44.0f);
    heading(r0, "SoundHeading", kLeft, "Sound");
    heading(r0, "DisplayHeading", kRight, "Display");
    GameObject& r1 = add_thumb_row(list, "OptionsLine1", t);
    screen.masterSlider =
        slider(r1, screen, "MasterSlider", "MasterVolume", kLeft, "Master volume", t);
    screen.qualityLabel = choice(r1, screen, "NextQuality", kRight, "Quality", t);
    GameObject& r2 = add_thumb_row(list, "OptionsLine2", t);
    screen.musicSlider = slider(r2, screen, "MusicSlider", "MusicVolume", kLeft, "Music volume", t);
    screen.fullscreenLabel = choice(r2, screen, "ToggleFullscreen", kRight, "Full screen", t);
    GameObject& r3 = add_thumb_row(list, "OptionsLine3", t);
    screen.effectsSlider =
        slider(r3, screen, "EffectsSlider", "EffectsVolume", kLeft, "Effects volume", t);
    screen.windowSizeLabel = choice(r3, screen, "NextWindowSize", kRight, "Window size", t);
    // The aids' heading shares a row with a control of the right column, so this row is a full
    // thumb high. The order of rows matches the desktop's row numbers.
    GameObject& r4 = add_thumb_row(list, "OptionsLine4", t);
    heading(r4, "AidsHeading", kLeft, "Parking aids");
    screen.vsyncLabel = choice(r4, screen, "ToggleVsync", kRight, "Vertical sync", t);
    GameObject& r5 = add_thumb_row(list, "OptionsLine5", t);
    screen.sensorsLabel = choice(r5, screen, "ToggleSensors", kLeft, "Parking sensors", t);
    screen.interfaceScaleLabel =
        choice(r5, screen, "NextInterfaceScale", kRight, "Interface scale", t);
    GameObject& r6 = add_thumb_row(list, "OptionsLine6", t);
    screen.guideLinesLabel = choice(r6, screen, "ToggleGuideLines", kLeft, "Guide lines", t);
    GameObject& r7 = add_thumb_row(list, "OptionsLine7", t);
    screen.bayOutlineLabel = choice(r7, screen, "ToggleBayOutline", kLeft, "Bay outline", t);
    // Called once all the rows are in, since the list places them from their heights.
    list.layout();
}

}  // namespace thumbs

}  // namespace

// The widgets must be built before the focus scope is filled in, since its first entry comes from
// masterSlider and the others are found by name.
OptionsScreen& build_options_screen(Engine& engine) {
    GameObject& canvas = make_canvas(engine, "OptionsCanvas", 30);
    auto& screen = canvas.add_component<OptionsScreen>();
    // The layout is chosen once, here, and update() does not look at it again.
    const bool for_thumbs = thumb_layout(canvas);
    GameObject& card = make_card(canvas, "OptionsPanel", "Options", {1160, 710});
    if (auto* backing = card.get_component<Image>()) {
        backing->set_alpha(1.0f);  // it covers a panel of its own: nothing may show through
    }
    if (for_thumbs) {
        thumbs::build(card, screen);
    } else {
        build_desktop(card, screen);
    }
    // The card's parent is the full-screen backdrop, so hiding it hides the card as well, and the
    // focus scope sits on it too.
    screen.panel = card.parent()->ref();
    if (auto* scope = card.parent()->get_component<FocusScope>()) {
        scope->first = {screen.masterSlider->game_object().ref()};
        // Tab runs down the sound and aids column, then down the display column.
        for (const char* name :
             {"MasterSlider", "MusicSlider", "EffectsSlider", "ToggleSensors", "ToggleGuideLines",
              "ToggleBayOutline", "NextQuality", "ToggleFullscreen", "NextWindowSize",
              "ToggleVsync", "NextInterfaceScale", "OptionsDefaults", "OptionsDone"}) {
            // Both layouts use these names. One that is not found is left out of the order without
            // an error, so a renamed widget would quietly drop out of Tab's path.
            if (GameObject* o = card.find_descendant(name)) {
                scope->order.push_back(o->ref());
            }
        }
    }
    // Switched off directly and not through Close, so building the screen neither brings up the
    // banner nor touches the settings' open flag.
    card.parent()->set_active(false);
    return screen;
}

namespace {

// The row numbers given here must agree with kSecondGroupRow: the aids' heading is in row 4, the
// first one that row_y sets apart.
void build_desktop(GameObject& card, OptionsScreen& screen) {
    constexpr float kLeft = -290.0f;
    constexpr float kRight = 290.0f;
    heading(card, "SoundHeading", kLeft, 0, "Sound");
    screen.masterSlider =
        row_slider(card, screen, "MasterSlider", "MasterVolume", kLeft, 1, "Master volume");
    screen.musicSlider =
        row_slider(card, screen, "MusicSlider", "MusicVolume", kLeft, 2, "Music volume");
    screen.effectsSlider =
        row_slider(card, screen, "EffectsSlider", "EffectsVolume", kLeft, 3, "Effects volume");
    heading(card, "AidsHeading", kLeft, 4, "Parking aids");
    screen.sensorsLabel = row_choice(card, screen, "ToggleSensors", kLeft, 5, "Parking sensors");
    screen.guideLinesLabel = row_choice(card, screen, "ToggleGuideLines", kLeft, 6, "Guide lines");
    screen.bayOutlineLabel = row_choice(card, screen, "ToggleBayOutline", kLeft, 7, "Bay outline");

    heading(card, "DisplayHeading", kRight, 0, "Display");
    screen.qualityLabel = row_choice(card, screen, "NextQuality", kRight, 1, "Quality");
    screen.fullscreenLabel = row_choice(card, screen, "ToggleFullscreen", kRight, 2, "Full screen");
    screen.windowSizeLabel = row_choice(card, screen, "NextWindowSize", kRight, 3, "Window size");
    screen.vsyncLabel = row_choice(card, screen, "ToggleVsync", kRight, 4, "Vertical sync");
    screen.interfaceScaleLabel =
        row_choice(card, screen, "NextInterfaceScale", kRight, 5, "Interface scale");

    // The way out sits at the foot of the display column, level with the last aid.
    const float foot = row_y(7, kLeft);
    // The centres are 250 apart and the buttons 220 wide, which leaves 30 units between them.
    make_button(card, "OptionsDefaults", at({0.5f, 1.0f}, {kRight - 125.0f, foot}, {220, 60}),
                "Defaults", screen, "Defaults");
    make_button(card, "OptionsDone", at({0.5f, 1.0f}, {kRight + 125.0f, foot}, {220, 60}), "Done",
                screen, "Close");
}

}  // namespace

}  // namespace kb
