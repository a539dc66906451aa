/*
 * Ties names such as "Add" and "total" to Recorder's members, so calls and field access can go by
 * text.
 */
#include "engine/recorder.h"

namespace kb::test {

int Recorder::shared_count = 0;

KB_REGISTER_COMPONENT(Recorder) {
    c.op("Ping", &Recorder::Ping)
        .op("Add", &Recorder::Add)
        .op("Fail", &Recorder::Fail)
        .field("total", &Recorder::total)
        .field("speed", &Recorder::speed)
        .class_field("sharedCount", &Recorder::shared_count, 0);
}

}  // namespace kb::test
