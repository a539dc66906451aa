#pragma once
// Moving through a panel with keys and pads. A FocusScope marks a panel that keys can drive;
// while one is open, the topmost open scope (drawn last) holds the focus: one of its
// interactable buttons or sliders. Arrows (and a pad's d-pad or left stick) move the focus to
// the nearest element that way, Tab and Shift+Tab to the next and previous one in the
// scope's order, left and right change a focused slider's value, and Return, Space or the
// pad's A button press the focused button exactly as a click would. With no scope open
// (driving) the keys are left alone.
#include <functional>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/ref.h"

namespace kb {

class Button;
class Input;
class Slider;

class FocusScope : public Component {
    KB_COMPONENT(FocusScope)
  public:
    // The order of Tab; empty for reading order (rows top to bottom, each left to right).
    std::vector<Ref<GameObject>> order;
    // Where the focus goes when the scope opens: the first of these that can take it, then
    // what `choose_first` names, then the first element in order.
    std::vector<Ref<GameObject>> first;
    std::function<GameObject*()> choose_first;
    // While this says true (a screen waiting for a key to bind) the keys are left alone.
    std::function<bool()> paused;
    // The element that had the focus when the scope was last on top.
    Ref<GameObject> remembered;
};

// The element a focus can rest on: an interactable click button (not a hold-down pedal) or
// slider, active in its hierarchy.
bool can_take_focus(const GameObject& o);

// The navigation state the UI system keeps between frames.
class FocusNavigator {
  public:
    // Seconds a direction is held before it repeats, and between repeats.
    static constexpr float kRepeatDelay = 0.4f;
    static constexpr float kRepeatInterval = 0.12f;
    // The left stick counts as pushed beyond this much.
    static constexpr float kStickDeadZone = 0.5f;

    enum class Move { None, Up, Down, Left, Right, Next, Previous };

    // The elements of a scope that can take the focus, in its Tab order.
    static std::vector<GameObject*> elements(const FocusScope& scope);
    // The element reached from `from` by an arrow move among `elements`; null when none
    // lies that way.
    static GameObject* nearest(const std::vector<GameObject*>& elements, const GameObject& from,
                               Move move);

    // One frame: reads `input`, moves the focus within `scope` and presses what must be
    // pressed. `now` is unscaled time in seconds (the pause panel stops game time).
    void frame(FocusScope* scope, const Input& input, double now);

    GameObject* focused() const { return focused_.get(); }
    // A panel that keys drive was open at the last frame.
    bool scope_open() const { return scope_.get() != nullptr; }
    void set_focus(GameObject* o);
    // The ring is shown until the mouse moves, and again on the next key.
    bool ring_visible() const { return ring_visible_; }
    void hide_ring() { ring_visible_ = false; }

  private:
    void ensure_focus(FocusScope& scope, const std::vector<GameObject*>& elements);
    void apply(const std::vector<GameObject*>& elements, Move move);

    Ref<GameObject> focused_;
    Ref<FocusScope> scope_;
    bool ring_visible_ = true;
    Move held_ = Move::None;
    Move last_stick_ = Move::None;
    double next_repeat_ = 0.0;
};

}  // namespace kb
