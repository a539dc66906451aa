#pragma once
// A component: behaviour attached to a scene object. The engine calls its hooks in the
// frame order of the game loop; hooks of inactive objects and disabled components do not
// run. Each component class declares its table of named operations and fields with
// KB_COMPONENT / KB_REGISTER_COMPONENT.
#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/class_info.h"
#include "engine/core/ref.h"
#include "engine/core/routine.h"

namespace kb {

class Engine;
class GameObject;
class Transform;
class Collider;
struct Collision;
struct UiEvent;

class Component : public std::enable_shared_from_this<Component> {
  public:
    Component() = default;
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;
    virtual ~Component() = default;

    virtual const ClassInfo& class_info() const = 0;

    GameObject& game_object() const { return *owner_; }
    Transform& transform() const;
    Engine& engine() const;
    // The name of the component's object (what a reference to it shows as text).
    const std::string& name() const;

    bool enabled() const { return enabled_; }
    void set_enabled(bool enabled);
    // Enabled, and its object active in hierarchy: the hooks run.
    bool is_active_and_enabled() const;
    // True from the moment the component (or its object) is asked to be destroyed.
    bool is_destroyed() const { return destroyed_; }
    // Position among its object's components (the order they were added in).
    std::uint64_t scene_order() const { return scene_order_; }

    template <class T>
    T* get_component() const;

    // Calls one of this class's named operations; throws std::invalid_argument if the class
    // has no such operation or the argument does not fit it.
    void call(const std::string& op, const OpArg& arg = {});
    // As call(), but an error is logged rather than thrown (buttons, delayed calls).
    bool call_guarded(const std::string& op, const OpArg& arg, const char* what);

    // Delayed calls of this component's own operations, counted in scaled game time.
    void invoke(const std::string& op, float delay_seconds, const OpArg& arg = {});
    void invoke_repeating(const std::string& op, float delay_seconds, float interval_seconds);
    void cancel_invoke();
    void cancel_invoke(const std::string& op);
    bool is_invoking(const std::string& op) const;
    bool is_invoking() const;

    // Starts a routine of this component (runs now up to its first wait).
    void start_routine(Routine routine);
    void stop_all_routines();

    // Hooks.
    virtual void awake() {}
    virtual void on_enable() {}
    virtual void start() {}
    // The every-frame hooks. A class that keeps the empty one is found out the first time it
    // runs, and the engine stops calling it for that component (it stays empty for good: a
    // component's class never changes). Overrides never call these.
    virtual void update();
    virtual void late_update();
    virtual void fixed_update();
    virtual void on_trigger_enter(Collider& /*other*/) {}
    virtual void on_collision_enter(const Collision& /*collision*/) {}
    virtual void on_ui_event(const UiEvent& /*event*/) {}
    virtual void on_disable() {}
    virtual void on_destroy() {}

  private:
    friend class GameObject;
    friend class Engine;

    GameObject* owner_ = nullptr;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool start_queued_ = false;
    bool live_ = false;  // on_enable has run without a matching on_disable
    bool destroyed_ = false;
    bool listed_ = false;  // in the engine's lists of components of active objects
    // Which of the every-frame hooks were found empty (bits of Engine::kUpdateHook and such).
    std::uint8_t empty_hooks_ = 0;
    std::uint64_t scene_order_ = 0;
};

}  // namespace kb

#include "engine/core/game_object.h"

template <class T>
T* kb::Component::get_component() const {
    return owner_->get_component<T>();
}

namespace kb {

// A reference to a component, for fields that point at another component.
template <class T>
Ref<T> ref_to(T& component) {
    return Ref<T>(std::static_pointer_cast<T>(component.shared_from_this()));
}

}  // namespace kb
