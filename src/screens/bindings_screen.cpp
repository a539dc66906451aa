#include "screens/bindings_screen.h"

#include <algorithm>
#include <optional>

#include "advertising/ads_pelmar_quorin.h"
#include "engine/core/engine.h"
#include "engine/input/input.h"
#include "engine/settings/game_settings.h"
#include "engine/ui/focus.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_area.h"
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

namespace {

// On a desktop: every row at its reference size, the way out at the foot.
void build_desktop(GameObject& card, BindingsScreen& screen);

// One action's row of cells, placed from `row`'s anchor point `anchor` at height `y`: its
// name, what is bound to it, and its Key, Pad and Clear buttons, `button` tall and `step`
// apart.
void action_cells(GameObject& row, BindingsScreen& screen, std::size_t i, Vec2 anchor, float y,
                  float button, float step) {
    const DriveAction action = all_actions()[i];
    const int index = static_cast<int>(i);
    const std::string name(action_name(action));
    Text& label = make_label(row, "Action_" + name, at(anchor, {-430, y}, {260, 38}),
                             std::string(action_label(action)), 28);
    label.alignment = LabelAlign::Left;
    screen.rows[i] =
        ref_to(make_label(row, "Bound_" + name, at(anchor, {-60, y}, {480, 38}), "-", 24));
    const float first = 270.0f;
    make_button(row, "BindKey_" + name, at(anchor, {first, y}, {110, button}), "Key", screen,
                "BindKey", index);
    make_button(row, "BindPad_" + name, at(anchor, {first + step, y}, {110, button}), "Pad", screen,
                "BindPad", index);
    make_button(row, "ClearAction_" + name, at(anchor, {first + 2.0f * step, y}, {110, button}),
                "Clear", screen, "ClearAction", index);
}

// Where thumbs play: the same rows in the same order, each a thumb tall and its buttons a
// thumb's gap apart, in a list that scrolls between the heading and the message, above the
// Defaults and Done buttons, which stay put.
void build_for_thumbs(GameObject& card, BindingsScreen& screen) {
    const ThumbMetrics m = thumb_metrics(card);
    const float t = m.thumb;
    make_thumb_foot(card, screen, "Bindings", 130.0f, t);
    // Clear of the focus ring round Done.
    const float message_y = kThumbFootY + t + 14.0f;
    screen.message = ref_to(
        make_label(card, "BindingsMessage", at({0.5f, 0.0f}, {0, message_y}, {1100, 32}), "", 26));
    ScrollArea& list = make_thumb_row_list(card, "BindingsRows", 122.0f, message_y + 36.0f, m);
    make_label(card, "Heading", at({0.5f, 1.0f}, {-60 - 0.5f * (16.0f + t), -96}, {480, 30}),
               "keys   |   pad", 24);
    for (std::size_t i = 0; i < kDriveActionCount; ++i) {
        GameObject& row =
            add_thumb_row(list, "BindingsRow_" + std::string(action_name(all_actions()[i])), t);
        action_cells(row, screen, i, {0.5f, 0.5f}, 0.0f, t, 110.0f + std::max(m.gap, 10.0f));
    }
    list.layout();
    // Tab and the pad run row by row, each left to right, then Defaults and Done: the order
    // a screen with room for every row reads in.
    if (auto* scope = card.parent()->get_component<FocusScope>()) {
        for (std::size_t i = 0; i < kDriveActionCount; ++i) {
            const std::string name(action_name(all_actions()[i]));
            for (const char* op : {"BindKey_", "BindPad_", "ClearAction_"}) {
                if (GameObject* o = card.find_descendant(std::string(op) + name)) {
                    scope->order.push_back(o->ref());
                }
            }
        }
        for (const char* name : {"BindingsDefaults", "BindingsDone"}) {
            if (GameObject* o = card.find_descendant(name)) {
                scope->order.push_back(o->ref());
            }
        }
    }
}

}  // namespace

BindingsScreen& build_bindings_screen(Engine& engine) {
    GameObject& canvas = make_canvas(engine, "BindingsCanvas", 30);
    auto& screen = canvas.add_component<BindingsScreen>();
    GameObject& card = make_card(canvas, "BindingsPanel", "Controls", {1160, 710});
    if (auto* backing = card.get_component<Image>()) {
        backing->set_alpha(1.0f);  // it covers a panel of its own: nothing may show through
    }
    if (thumb_layout(card)) {
        build_for_thumbs(card, screen);
    } else {
        build_desktop(card, screen);
    }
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

namespace {

void build_desktop(GameObject& card, BindingsScreen& screen) {
    make_label(card, "Heading", at({0.5f, 1.0f}, {-60, -148}, {480, 30}), "keys   |   pad", 24);
    for (std::size_t i = 0; i < kDriveActionCount; ++i) {
        action_cells(card, screen, i, {0.5f, 1.0f}, -182.0f - 43.0f * static_cast<float>(i), 38.0f,
                     120.0f);
    }
    screen.message =
        ref_to(make_label(card, "BindingsMessage", at({0.5f, 0.0f}, {0, 100}, {1100, 32}), "", 26));
    make_button(card, "BindingsDefaults", at({0.5f, 0.0f}, {-130, 22}, {220, 60}), "Defaults",
                screen, "Defaults");
    make_button(card, "BindingsDone", at({0.5f, 0.0f}, {130, 22}, {220, 60}), "Done", screen,
                "Close");
}

}  // namespace

}  // namespace kb
