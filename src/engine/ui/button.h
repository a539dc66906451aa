#pragma once
// A push button. A pointer that goes down on it and comes up over it clicks it: the click
// bindings run. Hold-down buttons (pedals) bind their press and release hooks instead,
// which run when the pointer goes down and when it comes up, wherever it is by then. A
// button that is not interactable does nothing, and neither does one whose object (or
// panel) is inactive, since nothing can reach it.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/ui/op_binding.h"
#include "engine/ui/pointer_handler.h"

namespace kb {

class Button : public Component, public PointerHandler {
    KB_COMPONENT(Button)
  public:
    bool interactable() const { return interactable_; }
    void set_interactable(bool on);

    // Click: `bind(manager, "Retry")`, `bind(menu, "Levels", 3)`. Several bindings run in
    // the order they were made. Throws std::invalid_argument for an unknown operation.
    Button& bind(Component& target, const std::string& op, OpArg arg = {});
    // Hold-down hooks: `on_press(general, "ToogleAccelerate", true)` and
    // `on_release(general, "ToogleAccelerate", false)`.
    Button& on_press(Component& target, const std::string& op, OpArg arg = {});
    Button& on_release(Component& target, const std::string& op, OpArg arg = {});
    // Engine-side listeners (menus of the engine itself, tests).
    Button& on_click(std::function<void()> listener);

    const std::vector<OpBinding>& click_bindings() const { return click_; }
    bool has_click_listeners() const { return !listeners_.empty(); }

    // A pointer (or a script) is holding the button down.
    bool is_pressed() const { return pressed_pointer_.has_value(); }

    // The press and release of a pointer, also used by scripts. press() returns false, and
    // does nothing, when the button cannot be pressed now (not interactable, not active).
    bool press(int pointer_id = kMousePointer);
    // Ends a press; `click` true when the pointer came up over the button.
    void release(bool click);

    void on_pointer_down(const PointerEvent& event) override;
    void on_pointer_up(const PointerEvent& event) override;
    void on_disable() override;

  private:
    bool interactable_ = true;
    std::vector<OpBinding> click_;
    std::vector<OpBinding> press_;
    std::vector<OpBinding> release_;
    std::vector<std::function<void()>> listeners_;
    std::optional<int> pressed_pointer_;
};

}  // namespace kb
