/*
 * Reacts to the car's first collision with an object tagged "Barrier": it shakes the camera, then
 * hands the barrier's renderer and two materials to the live General, whose Blink does the rest.
 */
#include "vehicle_controls/hit_feedback.h"

#include <string>

#include "cameras/camera_shake.h"
#include "engine/core/game_object.h"
#include "engine/physics/collision.h"
#include "engine/render/mesh_renderer.h"
#include "vehicle_controls/car_controller.h"
#include "vehicle_controls/general.h"

namespace kb {

void HitFeedback::on_collision_enter(const Collision& collision) {
    GameObject* other = collision.other_object;
    if (hit_ || other == nullptr || !other->compare_tag("Barrier")) {
        return;
    }
    // Set before the checks below, so a first barrier without a renderer still uses up the single
    // reaction.
    hit_ = true;
    if (cameraShake) {
        cameraShake->Shake();
    }
    General* controls = General::Instance.get();
    MeshRenderer* renderer = other->get_component_in_children<MeshRenderer>();
    if (controls == nullptr || renderer == nullptr) {
        return;
    }
    CarController::collisionObject = ref_to<Component>(*renderer);
    // Both looks must be in place before Blink starts, and the barrier's own is saved before the
    // first highlight replaces it.
    controls->originalMaterial = renderer->material;
    controls->otherMaterial = highlight;
    controls->start_routine(controls->Blink());
}

KB_REGISTER_COMPONENT(HitFeedback) {
    c.field("cameraShake", &HitFeedback::cameraShake).field("hit", [](const HitFeedback& h) {
        return h.hit() ? std::string("true") : "false";
    });
}

}  // namespace kb
