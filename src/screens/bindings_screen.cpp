#include "screens/bindings_screen.h"

#include <algorithm>
#include <optional>

#include "advertising/ads_pelmar_quorin.h"
#include "engine/core/engine.h"
#include "engine/input/input.h"
#include "engine/settings/game_settings.h"
#include "engine/ui/focus.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_builders.h"
#include "screens/panel_cards.h"

namespace kb {

namespace {

std::string joined(const std::vector<std::string>& names) {
    std::string out;
    for (const std::string& n : names) {
        out += (out.empty() ? "" : ", ") + n;
    }
    return out.empty() ? "-" : out;
}

// Keys with the names of the player's layout; pad inputs as a player reads them.
std::vector<std::string> key_labels(const std::vector<Scancode>& keys) {
    std::vector<std::string> out;
    for (Scancode k : keys) {
        out.push_back(key_label(k));
    }
    return out;
}

std::vector<std::string> pad_labels(const std::vector<std::string>& inputs) {
    std::vector<std::string> out;
    for (const std::string& p : inputs) {
        out.push_back(pad_input_label(p));
    }
    return out;
}

bool valid_row(int row) {
    return row >= 0 && row < static_cast<int>(kDriveActionCount);
}

}  // namespace

void BindingsScreen::set_open(bool open) {
    if (panel) {
        panel->set_active(open);
    }
    // The pause panel and the menu's settings show the large banner; it would cover the rows
    // at the bottom left, so it is hidden while the screen is up and back once it closes.
    AdsPelmarQuorin::ask([open](AdsPelmarQuorin& ads) {
        if (open) {
            ads.HideLargePelmarBanner();
        } else {
            ads.ShowLargePelmarBanner();
        }
    });
    if (GameSettings* settings = engine().system<GameSettings>()) {
        settings->set_bindings_screen_open(open);
    }
}

void BindingsScreen::Open() {
    waiting_ = Waiting::Nothing;
    close_next_frame_ = false;
    set_open(true);
    if (message) {
        message->set_text("Choose Key or Pad on a row, then press what you want to use.");
    }
    show();
}

void BindingsScreen::Close() {
    waiting_ = Waiting::Nothing;
    close_next_frame_ = false;
    set_open(false);
}

void BindingsScreen::on_destroy() {
    // A scene load while the screen is open must not leave the panels beneath deaf to keys.
    if (panel && panel->active_in_hierarchy()) {
        if (GameSettings* settings = engine().system<GameSettings>()) {
            settings->set_bindings_screen_open(false);
        }
    }
}

void BindingsScreen::wait_for(Waiting what, int row) {
    if (!valid_row(row)) {
        return;
    }
    waiting_ = what;
    action_ = all_actions()[static_cast<std::size_t>(row)];
    axes_pressed_.clear();
    if (const Input* input = engine().system<Input>()) {
        for (const std::string& axis : ControlBindings::pad_axis_inputs()) {
            if (ControlBindings::pad_input_pressed(*input, axis)) {
                axes_pressed_.push_back(axis);  // must come back before it counts
            }
        }
    }
    if (message) {
        message->set_text(std::string(what == Waiting::Key
                                          ? "Press a key"
                                          : "Press a pad button, trigger or stick") +
                          " for " + std::string(action_label(action_)) + " (Escape or B: cancel)");
    }
}

void BindingsScreen::BindKey(int row) {
    wait_for(Waiting::Key, row);
}

void BindingsScreen::BindPad(int row) {
    wait_for(Waiting::Pad, row);
}

void BindingsScreen::ClearAction(int row) {
    GameSettings* settings = engine().system<GameSettings>();
    if (!valid_row(row) || settings == nullptr) {
        return;
    }
    waiting_ = Waiting::Nothing;
    const DriveAction action = all_actions()[static_cast<std::size_t>(row)];
    ControlBindings& bindings = settings->edit().bindings;
    // Emptying a list never conflicts.
    const std::string keys = bindings.set_keys(action, {});
    const std::string pad = bindings.set_pad(action, {});
    (void)keys;
    (void)pad;
    changed("Nothing " + std::string(action_phrase(action)) + " now.");
}

void BindingsScreen::Defaults() {
    GameSettings* settings = engine().system<GameSettings>();
    if (settings == nullptr) {
        return;
    }
    waiting_ = Waiting::Nothing;
    settings->edit().bindings = ControlBindings::defaults();
    changed("The game's own bindings are back.");
}

void BindingsScreen::take_key(Scancode key) {
    GameSettings* settings = engine().system<GameSettings>();
    if (settings == nullptr) {
        return;
    }
    waiting_ = Waiting::Nothing;
    ControlBindings& bindings = settings->edit().bindings;
    const std::optional<DriveAction> owner = bindings.key_owner(key);
    if (owner && *owner != action_) {
        refuse(key_label(key), *owner);
        return;
    }
    (void)bindings.add_key(action_, key);  // free, or already this action's
    changed(key_label(key) + " now " + std::string(action_phrase(action_)) + ".");
}

void BindingsScreen::take_pad(const std::string& input) {
    GameSettings* settings = engine().system<GameSettings>();
    if (settings == nullptr) {
        return;
    }
    waiting_ = Waiting::Nothing;
    ControlBindings& bindings = settings->edit().bindings;
    const std::optional<DriveAction> owner = bindings.pad_owner(input);
    if (owner && *owner != action_) {
        refuse(pad_input_label(input), *owner);
        return;
    }
    if (const std::string why = bindings.add_pad(action_, input); !why.empty()) {
        if (message) {
            message->set_text("Not bound: " + why + ".");
        }
        return;
    }
    changed(pad_input_label(input) + " now " + std::string(action_phrase(action_)) + ".");
}

void BindingsScreen::refuse(const std::string& input, DriveAction owner) {
    if (message) {
        message->set_text("Not bound: " + input + " already " + std::string(action_phrase(owner)) +
                          ".");
    }
}

void BindingsScreen::changed(const std::string& done) {
    GameSettings* settings = engine().system<GameSettings>();
    const std::string error = settings != nullptr ? settings->save() : std::string();
    if (message) {
        message->set_text(error.empty() ? done : done + " Not saved: " + error);
    }
    show();
}

void BindingsScreen::show() {
    const ControlBindings& bindings = control_bindings(engine());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (rows[i]) {
            const DriveAction a = all_actions()[i];
            rows[i]->set_text(joined(key_labels(bindings.keys(a))) + "   |   " +
                              joined(pad_labels(bindings.pad(a))));
        }
    }
}

void BindingsScreen::update() {
    if (!panel || !panel->active_in_hierarchy()) {
        return;
    }
    if (close_next_frame_) {
        Close();  // a frame late, so that the Escape that closed it reaches no panel beneath
        return;
    }
    const Input* input = engine().system<Input>();
    if (input == nullptr) {
        return;
    }
    if (input->key_down("escape") || input->back_pressed() || input->pad_button_down("b")) {
        if (waiting_ != Waiting::Nothing) {
            waiting_ = Waiting::Nothing;
            if (message) {
                message->set_text("Nothing changed.");
            }
        } else {
            close_next_frame_ = true;
        }
        return;
    }
    if (waiting_ == Waiting::Key) {
        const std::vector<Scancode> keys = input->key_positions_down_now();
        if (!keys.empty()) {
            take_key(keys.front());
        }
    } else if (waiting_ == Waiting::Pad) {
        const std::vector<std::string> buttons = input->pad_buttons_down_now();
        if (!buttons.empty()) {
            take_pad(buttons.front());
            return;
        }
        for (const std::string& axis : ControlBindings::pad_axis_inputs()) {
            const bool now = ControlBindings::pad_input_pressed(*input, axis);
            auto was = std::find(axes_pressed_.begin(), axes_pressed_.end(), axis);
            if (now && was == axes_pressed_.end()) {
                take_pad(axis);
                return;
            }
            if (!now && was != axes_pressed_.end()) {
                axes_pressed_.erase(was);
            }
        }
    }
}

KB_REGISTER_COMPONENT(BindingsScreen) {
    c.field("panel", &BindingsScreen::panel)
        .field("message", &BindingsScreen::message)
        .op("Open", &BindingsScreen::Open)
        .op("Close", &BindingsScreen::Close)
        .op("BindKey", &BindingsScreen::BindKey)
        .op("BindPad", &BindingsScreen::BindPad)
        .op("ClearAction", &BindingsScreen::ClearAction)
        .op("Defaults", &BindingsScreen::Defaults);
}

BindingsScreen& build_bindings_screen(Engine& engine) {
    // Its rows lie closer than a thumb's height on a phone's screen: its controls keep their
    // reference size there (a layout of its own for thumbs is still to come).
    const ReferenceSizedControls reference_sized(engine);
    GameObject& canvas = make_canvas(engine, "BindingsCanvas", 30);
    auto& screen = canvas.add_component<BindingsScreen>();
    GameObject& card = make_card(canvas, "BindingsPanel", "Controls", {1160, 710});
    if (auto* backing = card.get_component<Image>()) {
        backing->set_alpha(1.0f);  // it covers a panel of its own: nothing may show through
    }
    make_label(card, "Heading", at({0.5f, 1.0f}, {-60, -148}, {480, 30}), "keys   |   pad", 24);
    for (std::size_t i = 0; i < kDriveActionCount; ++i) {
        const DriveAction action = all_actions()[i];
        const float y = -182.0f - 43.0f * static_cast<float>(i);
        const int row = static_cast<int>(i);
        const std::string name(action_name(action));
        Text& label = make_label(card, "Action_" + name, at({0.5f, 1.0f}, {-430, y}, {260, 38}),
                                 std::string(action_label(action)), 28);
        label.alignment = LabelAlign::Left;
        screen.rows[i] = ref_to(
            make_label(card, "Bound_" + name, at({0.5f, 1.0f}, {-60, y}, {480, 38}), "-", 24));
        make_button(card, "BindKey_" + name, at({0.5f, 1.0f}, {270, y}, {110, 38}), "Key", screen,
                    "BindKey", row);
        make_button(card, "BindPad_" + name, at({0.5f, 1.0f}, {390, y}, {110, 38}), "Pad", screen,
                    "BindPad", row);
        make_button(card, "ClearAction_" + name, at({0.5f, 1.0f}, {510, y}, {110, 38}), "Clear",
                    screen, "ClearAction", row);
    }
    screen.message =
        ref_to(make_label(card, "BindingsMessage", at({0.5f, 0.0f}, {0, 100}, {1100, 32}), "", 26));
    make_button(card, "BindingsDefaults", at({0.5f, 0.0f}, {-130, 22}, {220, 60}), "Defaults",
                screen, "Defaults");
    make_button(card, "BindingsDone", at({0.5f, 0.0f}, {130, 22}, {220, 60}), "Done", screen,
                "Close");
    screen.panel = card.parent()->ref();
    if (auto* scope = card.parent()->get_component<FocusScope>()) {
        // The keys of a binding being chosen belong to it, not to the focus.
        scope->paused = [s = ref_to(screen)] { return s && s->waiting(); };
        if (GameObject* done = card.find_child("BindingsDone")) {
            scope->first = {done->ref()};
        }
    }
    card.parent()->set_active(false);
    return screen;
}

}  // namespace kb
