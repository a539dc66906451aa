/*
 * Passes a component's requests on to the object that owns it and, through that object, to the
 * engine, so owner_ must be set before these calls are made. Switching a component on or off flips
 * one flag and leaves Engine::refresh_component to work out which hooks follow. Named operations
 * go through call(), which checks the argument before running anything. Delayed calls and routines
 * are handed to the scheduler, with times counted from the current game time.
 */
#include "engine/core/component.h"

#include <stdexcept>

#include "engine/core/engine.h"
#include "engine/core/log.h"

namespace kb {

Transform& Component::transform() const {
    return owner_->transform();
}

Engine& Component::engine() const {
    return owner_->engine();
}

const std::string& Component::name() const {
    return owner_->name();
}

void Component::set_enabled(bool enabled) {
    if (enabled_ == enabled) {
        return;
    }
    enabled_ = enabled;
    owner_->engine().refresh_component(*this);
}

void Component::update() {
    // Reaching this body proves the class has no update of its own. Engine::for_each_live reads
    // the bit right after the call and drops the component from that hook's list, and set_live
    // does not put it back.
    empty_hooks_ |= Engine::kUpdateHook;
}

void Component::late_update() {
    empty_hooks_ |= Engine::kLateUpdateHook;
}

void Component::fixed_update() {
    empty_hooks_ |= Engine::kFixedUpdateHook;
}

bool Component::is_active_and_enabled() const {
    return enabled_ && !destroyed_ && owner_->active_in_hierarchy();
}

void Component::call(const std::string& op, const OpArg& arg) {
    const Operation* operation = class_info().find_operation(op);
    if (operation == nullptr) {
        throw std::invalid_argument(class_info().name() + " has no operation '" + op + "'");
    }
    // An operation of kind None accepts whatever argument comes along. The other kinds need the
    // exact type: an int given to a Float operation is refused, not converted.
    const bool fits = (operation->arg == ArgKind::None) ||
                      (operation->arg == ArgKind::Int && std::holds_alternative<int>(arg)) ||
                      (operation->arg == ArgKind::Bool && std::holds_alternative<bool>(arg)) ||
                      (operation->arg == ArgKind::Float && std::holds_alternative<float>(arg)) ||
                      (operation->arg == ArgKind::Text && std::holds_alternative<std::string>(arg));
    if (!fits) {
        throw std::invalid_argument("wrong argument for " + class_info().name() + "." + op);
    }
    operation->call(*this, arg);
}

bool Component::call_guarded(const std::string& op, const OpArg& arg, const char* what) {
    try {
        call(op, arg);
        return true;
    } catch (const std::exception& e) {
        log_error(std::string("Error in ") + what + " " + class_info().name() + "." + op + " on '" +
                  name() + "': " + e.what());
    }
    return false;
}

void Component::invoke(const std::string& op, float delay_seconds, const OpArg& arg) {
    Engine& e = engine();
    e.scheduler().add_call(*this, op, arg, e.time().time() + delay_seconds, 0.0f);
}

void Component::invoke_repeating(const std::string& op, float delay_seconds,
                                 float interval_seconds) {
    Engine& e = engine();
    // invoke() passes 0 as the interval of a single call, so a zero or negative interval is
    // replaced here by one fixed step to keep the call repeating.
    e.scheduler().add_call(*this, op, {}, e.time().time() + delay_seconds,
                           interval_seconds > 0.0f ? interval_seconds : GameTime::kFixedDelta);
}

void Component::cancel_invoke() {
    engine().scheduler().cancel_calls(*this);
}

void Component::cancel_invoke(const std::string& op) {
    engine().scheduler().cancel_calls(*this, op);
}

bool Component::is_invoking(const std::string& op) const {
    return engine().scheduler().has_call(*this, op);
}

bool Component::is_invoking() const {
    return engine().scheduler().has_any_call(*this);
}

void Component::start_routine(Routine routine) {
    Engine& e = engine();
    e.scheduler().add_routine(*this, std::move(routine), e.time().time(), e.time().frame_count());
}

void Component::stop_all_routines() {
    engine().scheduler().stop_routines(*this);
}

}  // namespace kb
