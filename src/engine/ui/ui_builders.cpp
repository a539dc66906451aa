/*
 * Builds interface objects in layers: make_element() creates and places a child, and the makers of
 * panels, images, labels, buttons and sliders add their components to it. Buttons and sliders
 * first pass their placement through thumb_sized(), which reads the UiSystem's minimum at the
 * moment of building. ReferenceSizedControls works by holding that minimum at zero while it lives.
 */
#include "engine/ui/ui_builders.h"

#include "engine/core/engine.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_system.h"

namespace kb {

namespace {

void apply(RectTransform& r, const Placement& p) {
    // A filling placement uses only its inset; the other kind uses anchor, position and size and
    // ignores the inset.
    if (p.fill) {
        r.stretch(p.inset);
    } else {
        r.place(p.anchor, p.position, p.size);
    }
}

}  // namespace

bool thumb_layout(const GameObject& parent) {
    const UiSystem* ui = parent.engine().system<UiSystem>();
    return ui != nullptr && ui->thumb_layout();
}

Placement thumb_sized(const GameObject& parent, Placement p) {
    const UiSystem* ui = parent.engine().system<UiSystem>();
    // A filling element takes its size from its parent, so there is no size of its own to grow.
    if (ui == nullptr || !ui->thumb_layout() || p.fill) {
        return p;
    }
    const float least = ui->min_control_units();
    // Each axis grows on its own: 320 by 40 with a least size of 90 becomes 320 by 90.
    p.size = glm::max(p.size, Vec2(least));
    return p;
}

ReferenceSizedControls::ReferenceSizedControls(Engine& engine) : engine_(engine) {
    if (UiSystem* ui = engine_.system<UiSystem>()) {
        // Guards may be nested: the inner one saves and restores 0, and the outer one then puts
        // back the real minimum.
        saved_ = ui->min_control_pixels();
        ui->set_min_control_pixels(0.0f);
    }
}

ReferenceSizedControls::~ReferenceSizedControls() {
    if (UiSystem* ui = engine_.system<UiSystem>()) {
        ui->set_min_control_pixels(saved_);
    }
}

GameObject& make_canvas(Engine& engine, const std::string& name, int sort_order) {
    GameObject& o = engine.create_object(name);
    o.add_component<Canvas>(sort_order);
    o.add_component<RectTransform>().stretch();
    return o;
}

GameObject& make_element(GameObject& parent, const std::string& name, const Placement& p) {
    GameObject& o = parent.engine().create_object(name, &parent);
    apply(o.add_component<RectTransform>(), p);
    return o;
}

GameObject& make_panel(GameObject& parent, const std::string& name, const Placement& p,
                       Vec4 color) {
    GameObject& o = make_element(parent, name, p);
    o.add_component<Image>().color = color;
    return o;
}

Image& make_image(GameObject& parent, const std::string& name, const Placement& p, Vec4 color,
                  const std::string& sprite) {
    Image& image = make_element(parent, name, p).add_component<Image>();
    image.color = color;
    image.sprite = sprite;
    return image;
}

Text& make_label(GameObject& parent, const std::string& name, const Placement& p,
                 const std::string& text, int font_size) {
    Text& label = make_element(parent, name, p).add_component<Text>(text, font_size);
    label.color = kLabelColor;
    return label;
}

Button& make_hold_button(GameObject& parent, const std::string& name, const Placement& asked,
                         const std::string& label) {
    const Placement p = thumb_sized(parent, asked);
    GameObject& o = make_element(parent, name, p);
    o.add_component<Image>().color = kButtonColor;
    Button& button = o.add_component<Button>();
    if (!label.empty()) {
        // The caption keeps the size it has at the size asked: a control grown for a thumb
        // keeps its caption on one line.
        const int size = static_cast<int>(std::min(asked.size.y * 0.45f, 40.0f));
        // The caption is 0.45 of the asked height, at most 40: a height of 90 gives 40 and one of
        // 50 gives 22. A result of 8 or less becomes 32, which is also what a placement from
        // fill_parent() gets, as its size is zero.
        make_label(o, name + "Label", fill_parent(), label, size > 8 ? size : 32);
    }
    return button;
}

Button& make_button(GameObject& parent, const std::string& name, const Placement& p,
                    const std::string& label, Component& target, const std::string& op, OpArg arg) {
    Button& button = make_hold_button(parent, name, p, label);
    button.bind(target, op, std::move(arg));
    return button;
}

Slider& make_slider(GameObject& parent, const std::string& name, const Placement& p, float min,
                    float max, float value, Component& target, const std::string& op) {
    GameObject& o = make_element(parent, name, thumb_sized(parent, p));
    o.add_component<Image>().color = Vec4(0.3f, 0.3f, 0.35f, 1.0f);
    // The starting value goes in through the constructor before the operation is bound, so
    // building a slider does not run it. The constructor does not clamp, so the caller must pass a
    // value within min and max.
    Slider& slider = o.add_component<Slider>(min, max, value);
    slider.bind(target, op);
    return slider;
}

}  // namespace kb
