#pragma once
// Short ways for scenes to build user interface. Every element gets a RectTransform placed
// by a Placement: an anchor point of the parent (0..1 on each axis, also the element's
// pivot), the pivot's offset from it in reference pixels, and the size. Objects are named as
// scripts address them: panels after their field, buttons after the operation they call,
// labels after their field.
//
//   GameObject& canvas = make_canvas(engine, "Canvas");
//   GameObject& pause = make_panel(canvas, "PausePanel");
//   make_label(pause, "Title", at({0.5f, 0.8f}, {0, 0}, {600, 80}), "Paused", 48);
//   make_button(pause, "Resume", at({0.5f, 0.5f}, {0, 0}, {320, 90}), "Resume", manager, "Resume");
//   pause.set_active(false);
#include <string>

#include "engine/core/class_info.h"
#include "engine/core/math_types.h"

namespace kb {

class Button;
class Component;
class Engine;
class GameObject;
class Image;
class Slider;
class Text;

struct Placement {
    Vec2 anchor{0.5f, 0.5f};
    Vec2 position{0.0f};
    Vec2 size{100.0f, 100.0f};
    bool fill = false;  // stretch over the parent instead
    float inset = 0.0f;
};

inline Placement at(Vec2 anchor, Vec2 position, Vec2 size) {
    return Placement{anchor, position, size, false, 0.0f};
}
inline Placement fill_parent(float inset = 0.0f) {
    return Placement{Vec2(0.5f), Vec2(0.0f), Vec2(0.0f), true, inset};
}

inline const Vec4 kPanelColor{0.08f, 0.1f, 0.14f, 0.85f};
inline const Vec4 kButtonColor{0.95f, 0.62f, 0.12f, 1.0f};
inline const Vec4 kLabelColor{1.0f, 1.0f, 1.0f, 1.0f};

// A top object covering the screen, with a Canvas of the given sort order.
GameObject& make_canvas(Engine& engine, const std::string& name, int sort_order = 0);
// A bare element (RectTransform only) for grouping.
GameObject& make_element(GameObject& parent, const std::string& name, const Placement& p);
// A panel: an image that fills its place (the whole parent by default) and catches the
// pointers that land on it, so nothing under an open panel can be pressed.
GameObject& make_panel(GameObject& parent, const std::string& name,
                       const Placement& p = fill_parent(), Vec4 color = kPanelColor);
Image& make_image(GameObject& parent, const std::string& name, const Placement& p,
                  Vec4 color = Vec4(1.0f), const std::string& sprite = {});
Text& make_label(GameObject& parent, const std::string& name, const Placement& p,
                 const std::string& text, int font_size = 32);
// A button with its background image, bound on click to `target`'s operation `op` (with
// `arg` when given), and a child label "<name>Label" showing `label` (none when empty).
Button& make_button(GameObject& parent, const std::string& name, const Placement& p,
                    const std::string& label, Component& target, const std::string& op,
                    OpArg arg = {});
// Where fingers play (UiSystem::thumb_layout), buttons and sliders are made at least a thumb
// wide and tall (UiSystem::min_control_units), grown from their anchored corner or edge into
// the screen; elsewhere they keep the size asked.
//
// A button with no click binding, for hold-down hooks (on_press / on_release).
Button& make_hold_button(GameObject& parent, const std::string& name, const Placement& p,
                         const std::string& label);
// The place a control gets: `p` grown to a thumb's size where fingers play.
Placement thumb_sized(const GameObject& parent, Placement p);
// Whether the parent's interface is laid out for thumbs (see above).
bool thumb_layout(const GameObject& parent);

// While it lives, controls are made at their reference size even where thumbs play: for a
// screen whose rows lie closer than a thumb's height, where grown controls would overlap.
class ReferenceSizedControls {
  public:
    explicit ReferenceSizedControls(Engine& engine);
    ~ReferenceSizedControls();
    ReferenceSizedControls(const ReferenceSizedControls&) = delete;
    ReferenceSizedControls& operator=(const ReferenceSizedControls&) = delete;

  private:
    Engine& engine_;
    float saved_ = 0.0f;
};

// A slider bound to `target`'s operation `op`, run on every change of the value.
Slider& make_slider(GameObject& parent, const std::string& name, const Placement& p, float min,
                    float max, float value, Component& target, const std::string& op);

}  // namespace kb
