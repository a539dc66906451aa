/*
 * Ties a component to one of its named operations and calls it later by name. The constructor
 * checks the name and the argument's type against the target's class, so the calls need only check
 * that the target still exists.
 */
#include "engine/ui/op_binding.h"

#include <stdexcept>

#include "engine/core/component.h"

namespace kb {

namespace {

// The variant must hold exactly the kind's type, with no conversion: an int does not fit a Float
// operation.
bool fits(ArgKind kind, const OpArg& arg) {
    switch (kind) {
        case ArgKind::None:
            return std::holds_alternative<std::monostate>(arg);
        case ArgKind::Int:
            return std::holds_alternative<int>(arg);
        case ArgKind::Bool:
            return std::holds_alternative<bool>(arg);
        case ArgKind::Float:
            return std::holds_alternative<float>(arg);
        case ArgKind::Text:
            return std::holds_alternative<std::string>(arg);
    }
    return false;
}

}  // namespace

OpBinding::OpBinding(Component& target, std::string op, OpArg arg)
    : target_(target.shared_from_this()), op_(std::move(op)), arg_(std::move(arg)) {
    const Operation* operation = target.class_info().find_operation(op_);
    if (operation == nullptr) {
        throw std::invalid_argument(target.class_info().name() + " has no operation '" + op_ + "'");
    }
    // Kept because invoke_with later picks between the slider's value and the bound argument by
    // it.
    kind_ = operation->arg;
    // A float operation may be bound without an argument: a slider passes its value.
    const bool slider_value =
        kind_ == ArgKind::Float && std::holds_alternative<std::monostate>(arg_);
    if (!fits(kind_, arg_) && !slider_value) {
        throw std::invalid_argument("wrong argument bound to " + target.class_info().name() + "." +
                                    op_);
    }
}

void OpBinding::invoke() const {
    if (Component* c = target_.get()) {
        c->call_guarded(op_, arg_, "button");
    }
}

void OpBinding::invoke_with(float value) const {
    if (Component* c = target_.get()) {
        // The live value replaces a bound float: with 0.2 bound, a slider at 0.7 passes 0.7.
        if (kind_ == ArgKind::Float) {
            c->call_guarded(op_, value, "slider");
        } else {
            c->call_guarded(op_, arg_, "slider");
        }
    }
}

}  // namespace kb
