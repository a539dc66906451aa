/*
 * Ties a shared banner's visibility to this component being enabled, and plays its own chime on
 * each enable. Either reference may be empty, and that part is then skipped.
 */
#include "level_play/parked_banner.h"

#include "engine/audio/audio_source.h"
#include "engine/core/game_object.h"

namespace kb {

Ref<GameObject> ParkedBanner::banner;

void ParkedBanner::on_enable() {
    if (banner) {
        banner->set_active(true);
    }
    if (chime) {
        chime->play();
    }
}

void ParkedBanner::on_disable() {
    if (banner) {
        banner->set_active(false);
    }
}

KB_REGISTER_COMPONENT(ParkedBanner) {
    c.class_field("banner", &ParkedBanner::banner, nullptr).field("chime", &ParkedBanner::chime);
}

}  // namespace kb
