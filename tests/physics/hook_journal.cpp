/*
 * Turns physics hooks into lists that a test can count afterwards: each hook appends one Entry,
 * and the two counters scan their own list for a tag.
 */
#include "physics/hook_journal.h"

#include <algorithm>

#include "engine/core/game_object.h"

namespace kb::test {

void HookJournal::on_trigger_enter(Collider& other) {
    triggers.push_back({other.game_object().tag(), other.game_object().name(), {}});
    // The entry is stored first, so the test's hook already finds this trigger in the list. An
    // empty function is skipped, as calling one would throw.
    if (on_trigger) {
        on_trigger(other);
    }
}

void HookJournal::on_collision_enter(const Collision& collision) {
    collisions.push_back(
        {collision.other_object->tag(), collision.other_object->name(), collision});
}

int HookJournal::triggers_with(const std::string& tag) const {
    return static_cast<int>(std::count_if(triggers.begin(), triggers.end(),
                                          [&](const Entry& e) { return e.other_tag == tag; }));
}

int HookJournal::collisions_with(const std::string& tag) const {
    return static_cast<int>(std::count_if(collisions.begin(), collisions.end(),
                                          [&](const Entry& e) { return e.other_tag == tag; }));
}

KB_REGISTER_COMPONENT(HookJournal) {}

}  // namespace kb::test
