/*
 * Lends the first enabled sun the place's settings while the object is active, and gives the saved
 * ones back when it is switched off.
 */
#include "world/places/place_light.h"

#include "engine/core/engine.h"

namespace kb {

void PlaceLight::on_enable() {
    for (SunLight* s : engine().find_all<SunLight>()) {
        if (s->enabled()) {
            lit_ = ref_to(*s);
            // The casts copy only the SunSettings part, leaving the rest of the component alone.
            kept_ = static_cast<const SunSettings&>(*s);
            static_cast<SunSettings&>(*s) = sun;
            break;
        }
    }
    for (const Ref<GameObject>& o : switched) {
        if (GameObject* object = o.get()) {
            object->set_active(true);
        }
    }
}

void PlaceLight::on_disable() {
    // Skipped when no sun was changed or it has gone since.
    if (SunLight* s = lit_.get(); s != nullptr && kept_) {
        static_cast<SunSettings&>(*s) = *kept_;
    }
    lit_ = {};
    kept_.reset();
    for (const Ref<GameObject>& o : switched) {
        if (GameObject* object = o.get()) {
            object->set_active(false);
        }
    }
}

KB_REGISTER_COMPONENT(PlaceLight) {
    c.field("sun_intensity",
            [](const PlaceLight& light) { return field_to_text(light.sun.intensity); });
}

}  // namespace kb
