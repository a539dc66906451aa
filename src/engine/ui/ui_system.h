#pragma once
// The user interface: screen size and the scaling of the 1280 x 720 reference layout, the
// draw order of graphics, hit-testing, the routing of pointers to the elements they press
// (several pointers at once, each to its own element) and the immediate-mode event stream.
//
// Each frame, as it begins and before the frame's physics steps, the system reads the
// pointers of the Input system (every touch, and the mouse unless it already acts as a touch)
// and routes their down, drag and up, so that a pedal or arrow pressed by a finger drives
// every physics step of that frame however long the frame is; after the every-frame and
// after-frame hooks it delivers the frame's event stream.
//
// Elements are found by hit-testing: the topmost graphic under the pointer that is enabled,
// active in hierarchy and a raycast target, drawn later (later siblings, children over
// parents, higher canvas orders) counting as on top.
#include <map>
#include <memory>
#include <vector>

#include "engine/core/engine_system.h"
#include "engine/core/math_types.h"
#include "engine/core/ref.h"
#include "engine/ui/focus.h"
#include "engine/ui/ui_event.h"

namespace kb {

class Canvas;
class Component;
class Engine;
class Graphic;

class UiSystem : public EngineSystem {
  public:
    static inline const Vec2 kReferenceSize{1280.0f, 720.0f};

    explicit UiSystem(Engine& engine) : engine_(engine) {}

    // Screen (window) size in pixels; the reference layout is scaled to it, matching width
    // and height equally.
    void set_screen_size(Vec2 pixels);
    Vec2 screen_size() const { return screen_size_; }
    float canvas_scale() const;
    // The screen in reference units.
    Vec2 canvas_size() const { return screen_size_ / canvas_scale(); }

    // The player's interface scale for text and controls, 1 to 1.5.
    void set_interface_scale(float scale);
    float interface_scale() const { return interface_scale_; }
    // A canvas's own scale and size: the screen's, enlarged by the interface scale as far as
    // the canvas's layout still fits (a null canvas is not enlarged).
    float canvas_scale(const Canvas* canvas) const;
    Vec2 canvas_size(const Canvas* canvas) const { return screen_size_ / canvas_scale(canvas); }

    // On a screen played with fingers: the smallest a control may be, in screen pixels (a
    // thumb's width; 0, the default, leaves every control at its reference size). Controls
    // are sized and spaced for thumbs while it is set.
    void set_min_control_pixels(float pixels);
    float min_control_pixels() const { return min_control_pixels_; }
    bool thumb_layout() const { return min_control_pixels_ > 0.0f; }
    // That smallest size in reference units on the present screen (0 when none is set).
    float min_control_units() const { return min_control_pixels_ / canvas_scale(); }

    // Graphics that are drawn now, back to front.
    std::vector<Graphic*> draw_list() const;
    // The topmost raycast-target graphic under a screen point, or null.
    Graphic* hit_test(Vec2 screen) const;
    // The object that takes a press at this point: the nearest object, from the hit graphic
    // up through its parents, with an enabled pointer handler. Null when none.
    GameObject* pointer_target_at(Vec2 screen) const;

    // Pointer routing, normally fed from Input each frame; tests and backends may call it.
    void pointer_down(int pointer_id, Vec2 position);
    void pointer_move(int pointer_id, Vec2 position);
    void pointer_up(int pointer_id, Vec2 position, bool cancelled = false);
    // The object a pointer is pressing, or null.
    GameObject* pressed_target(int pointer_id) const;

    // Delivers the immediate-mode event stream to `listener`'s on_ui_event while it is
    // enabled and its object active; it stops when the component is destroyed.
    void listen(Component& listener);
    void unlisten(Component& listener);

    void before_frame() override;
    void after_update() override;

    // Key and pad navigation: the element with the focus (null when no focus scope is open),
    // whether its ring shows, and the button under the mouse (for the hover highlight).
    GameObject* focused() const { return focus_.focused(); }
    bool focus_ring_visible() const { return focus_.ring_visible(); }
    void set_focus(GameObject* o) { focus_.set_focus(o); }
    GameObject* hovered() const { return hovered_.get(); }
    // The topmost open focus scope, or null.
    FocusScope* focus_scope() const;
    // A panel that keys and pads drive was open at the last frame's interface step: its
    // keys and pad buttons are the panel's, not the car's.
    bool focus_open() const { return focus_.scope_open(); }

  private:
    struct Pointer {
        Ref<GameObject> target;
        Vec2 press_position{0.0f};
        Vec2 last_position{0.0f};
    };
    float interface_scale_ = 1.0f;
    float min_control_pixels_ = 0.0f;
    void deliver(GameObject& target, UiEventType type, const PointerEvent& event);
    void route_input();
    void emit(UiEventType type, int pointer_id, Vec2 position, Vec2 delta);

    Engine& engine_;
    Vec2 screen_size_ = kReferenceSize;
    std::map<int, Pointer> pointers_;
    std::vector<UiEvent> stream_;
    std::vector<std::weak_ptr<Component>> listeners_;
    FocusNavigator focus_;
    Ref<GameObject> hovered_;
};

// The UiSystem of `component`'s engine: listen() from a component's start, for instance.
void listen_ui_events(Component& component);

}  // namespace kb
