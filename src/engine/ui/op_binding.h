#pragma once
// A user-interface binding to a named operation of a component: what a button, a slider or
// a hold-down hook calls. The target is held by a weak reference, so a binding to a
// destroyed component does nothing.
#include <string>

#include "engine/core/class_info.h"
#include "engine/core/ref.h"

namespace kb {

class Component;

class OpBinding {
  public:
    // Throws std::invalid_argument when the target's class has no such operation or the
    // argument does not fit it: a scene built with a wrong binding fails as it is built.
    OpBinding(Component& target, std::string op, OpArg arg = {});

    // Calls the operation; an error inside it is logged, as for any button.
    void invoke() const;
    // Calls it with `value` when the operation takes a float, else with the bound argument.
    void invoke_with(float value) const;

    Component* target() const { return target_.get(); }
    const std::string& op() const { return op_; }

  private:
    Ref<Component> target_;
    std::string op_;
    OpArg arg_;
    ArgKind kind_ = ArgKind::None;
};

}  // namespace kb
