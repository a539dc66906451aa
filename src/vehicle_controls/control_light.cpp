/*
 * Each frame compares one driving flag with the button's own press and recolours the image to
 * suit. start() must record the plain colour first, because update() shades from that record and
 * not from the present colour, so the shade never builds up.
 */
#include "vehicle_controls/control_light.h"

#include <string>

#include "engine/core/game_object.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "vehicle_controls/general.h"

namespace kb {

namespace {

bool held(const General& controls, ControlLight::Flag flag) {
    switch (flag) {
        case ControlLight::Flag::Accelerate:
            return controls.Accelerate;
        case ControlLight::Flag::Brake:
            return controls.Brake;
        case ControlLight::Flag::Left:
            // Either input counts, since keys may steer through keyLeft while Left stays false.
            return controls.Left || controls.keyLeft;
        case ControlLight::Flag::Right:
            return controls.Right || controls.keyRight;
    }
    return false;
}

}  // namespace

void ControlLight::start() {
    if (const Image* image = game_object().get_component<Image>()) {
        face_ = image->color;
    }
}

void ControlLight::update() {
    Image* image = game_object().get_component<Image>();
    const Button* button = game_object().get_component<Button>();
    const General* controls = General::Instance.get();
    // Leaves the colour and lit_ as they last were.
    if (image == nullptr || controls == nullptr) {
        return;
    }
    const bool by_finger = button != nullptr && button->is_pressed();
    lit_ = held(*controls, flag) && !by_finger;
    // Only the colour channels are scaled, 1.0 becoming 0.72; alpha stays as recorded.
    image->color = lit_ ? Vec4(Vec3(face_) * kLitShade, face_.w) : face_;
}

KB_REGISTER_COMPONENT(ControlLight) {
    c.field("lit", [](const ControlLight& l) { return l.lit() ? std::string("true") : "false"; });
}

}  // namespace kb
