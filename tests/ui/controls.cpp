/*
 * Registers Controls and ties five operation names to its methods, so test buttons and sliders can
 * call them.
 */
#include <gtest/gtest.h>

#include "ui/ui_fixture.h"

namespace kb::test {

KB_REGISTER_COMPONENT(Controls) {
    c.op("ToogleAccelerate", &Controls::ToogleAccelerate)
        .op("Retry", &Controls::Retry)
        .op("SelectLevel", &Controls::SelectLevel)
        .op("Volume", &Controls::Volume)
        .op("VolumeController", &Controls::VolumeController);
}

}  // namespace kb::test
