/*
 * Turns finger movement around an on-screen wheel into a steering angle. start() finds the wheel's
 * centre and routes its pointer events here; a press records the finger's angle, and each drag
 * adds the change since the last event to wheelAngle. Once released, fixed_update() brings the
 * angle back to zero, while update() draws it in every frame.
 */
#include "vehicle_controls/steering_wheel.h"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/ui/event_trigger.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_event.h"

namespace kb {

float SteeringWheel::wheelAngle = 0.0f;

void SteeringWheel::start() {
    if (steeringWheelGraphic) {
        if (RectTransform* rect = steeringWheelGraphic->rect_transform()) {
            rectT = ref_to(*rect);
        }
    }
    if (Image* image = get_component<Image>()) {
        steerImage = ref_to(*image);
    }
    // The colour must be set first, since set_alpha() changes only its alpha.
    steerColor = Vec4(1.0f, 1.0f, 1.0f, 1.0f);
    set_alpha(kIdleAlpha);

    // The centre, from the wheel's screen corners (bottom-left, top-left, top-right,
    // bottom-right). It is taken once: the wheel does not move on screen.
    if (rectT) {
        // Read before update() first turns the graphic, because the sums below take the corners as
        // an upright rectangle.
        const auto corners = rectT->screen_corners();
        const float left = corners[0].x;
        const float top = corners[1].y;
        const float width = corners[2].x - left;
        const float height = top - corners[0].y;
        centerPoint = Vec2(left + width * 0.5f, top - height * 0.5f);
    }

    // The wheel graphic hands its pointer events to this widget.
    if (steeringWheelGraphic) {
        GameObject& graphic = steeringWheelGraphic->game_object();
        EventTrigger* trigger = graphic.get_component<EventTrigger>();
        if (trigger == nullptr) {
            trigger = &graphic.add_component<EventTrigger>();
        }
        trigger->add(UiEventType::PointerDown, *this, &SteeringWheel::PressEvent);
        trigger->add(UiEventType::Drag, *this, &SteeringWheel::DragEvent);
        trigger->add(UiEventType::PointerUp, *this, &SteeringWheel::ReleaseEvent);
    }
}

// Degrees between straight up and the finger, from 0 to 180 on either side; at the very centre
// there is no direction, and 0 is returned. The clamp keeps rounding from pushing acos outside its
// domain, which would give NaN.
float SteeringWheel::pointer_angle(Vec2 position) const {
    const Vec2 v = position - centerPoint;
    const float length = glm::length(v);
    if (length < 1e-6f) {
        return 0.0f;
    }
    return glm::degrees(std::acos(std::clamp(v.y / length, -1.0f, 1.0f)));
}

void SteeringWheel::set_alpha(float alpha) {
    steerColor.w = alpha;
    if (steerImage) {
        steerImage->set_color(steerColor);
    }
}

void SteeringWheel::PressEvent(const PointerEvent& eventData) {
    wheelBeingHeld = true;
    wheelPrevAngle = pointer_angle(eventData.position);
    set_alpha(kHeldAlpha);
}

void SteeringWheel::DragEvent(const PointerEvent& eventData) {
    const Vec2 p = eventData.position;
    const float angle = pointer_angle(p);
    // The angle is unsigned, so which side of the centre the finger is on says which way a
    // growing angle turns: clockwise on the right, anticlockwise on the left.
    if (glm::length(p - centerPoint) > kDeadRadius) {
        if (p.x > centerPoint.x) {
            // Clockwise counts as positive on both sides: 30 to 50 degrees on the right adds 20,
            // and so does 50 to 30 on the left.
            wheelAngle += angle - wheelPrevAngle;
        } else {
            wheelAngle -= angle - wheelPrevAngle;
        }
    }
    // Turn beyond the limit is dropped, not stored, so the wheel answers at once when the finger
    // comes back.
    wheelAngle = std::clamp(wheelAngle, -maximumSteeringAngle, maximumSteeringAngle);
    // Updated inside the dead radius too, so movement made there does not arrive as a jump once
    // the finger leaves it.
    wheelPrevAngle = angle;
}

void SteeringWheel::ReleaseEvent(const PointerEvent& eventData) {
    // Counts the last movement up to the point of release before the hold ends.
    DragEvent(eventData);
    wheelBeingHeld = false;
    set_alpha(kIdleAlpha);
}

void SteeringWheel::fixed_update() {
    if (!wheelBeingHeld && wheelAngle != 0.0f) {
        const float d = returnToCenterSpeed * engine().time().fixed_delta_time();
        // A step larger than what is left would overshoot and make the wheel swing about zero, so
        // it lands on 0 exactly.
        if (std::fabs(d) > std::fabs(wheelAngle)) {
            wheelAngle = 0.0f;
        } else if (wheelAngle > 0.0f) {
            wheelAngle -= d;
        } else {
            wheelAngle += d;
        }
    }
}

void SteeringWheel::update() {
    if (rectT) {
        // Negated because a positive turn about z is anticlockwise on screen, while wheelAngle
        // grows clockwise.
        rectT->transform().set_local_euler_angles({0.0f, 0.0f, -wheelAngle});
    }
}

KB_REGISTER_COMPONENT(SteeringWheel) {
    c.field("steeringWheelGraphic", &SteeringWheel::steeringWheelGraphic)
        .field("maximumSteeringAngle", &SteeringWheel::maximumSteeringAngle)
        .field("returnToCenterSpeed", &SteeringWheel::returnToCenterSpeed)
        .class_field("wheelAngle", &SteeringWheel::wheelAngle, 0.0f)
        .field("wheelBeingHeld", [](const SteeringWheel& w) { return field_to_text(w.is_held()); });
}

}  // namespace kb
