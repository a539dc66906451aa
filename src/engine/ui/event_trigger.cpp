/*
 * Keeps handlers in a list and calls those whose kind matches an incoming pointer event, logging a
 * handler's std::exception so that the remaining ones still run.
 */
#include "engine/ui/event_trigger.h"

#include "engine/core/log.h"

namespace kb {

KB_REGISTER_COMPONENT(EventTrigger) {}

void EventTrigger::add(UiEventType type, Handler handler) {
    entries_.push_back({type, std::move(handler)});
}

void EventTrigger::run(UiEventType type, const PointerEvent& event) {
    // An entry added during a run is first considered at the next event.
    const std::vector<Entry> entries = entries_;  // a handler may add entries
    for (const Entry& e : entries) {
        if (e.type != type) {
            continue;
        }
        try {
            e.handler(event);
        } catch (const std::exception& ex) {
            log_error("Error in a pointer handler on '" + name() + "': " + ex.what());
        }
    }
}

}  // namespace kb
