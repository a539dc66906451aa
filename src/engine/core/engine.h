#pragma once
// The engine: owns the scene objects, the systems, game time, the scheduler, the scene
// manager and the saved-progress store, and runs one frame at a time:
//   time, input (systems' before_frame), pending starts, physics steps (fixed_update then
//   the systems' physics_step, which raises trigger and collision hooks), pending starts,
//   delayed calls due, update, routines, late_update, UI events, render, then deferred
//   destroys and a queued scene load.
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/core/component_list.h"
#include "engine/core/engine_system.h"
#include "engine/core/game_object.h"
#include "engine/core/game_time.h"
#include "engine/core/scene_manager.h"
#include "engine/core/scheduler.h"
#include "engine/core/type_slot.h"

namespace kb {

class Store;

class Engine {
  public:
    Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;
    ~Engine();

    // Objects.
    GameObject& create_object(const std::string& name, GameObject* parent = nullptr);
    // Destroys at the end of the frame (children too); the object tests as destroyed at once.
    void destroy(GameObject& object);
    void destroy(Component& component);
    // Destroys now; for scene unloading and tests.
    void destroy_immediate(GameObject& object);
    const std::vector<std::shared_ptr<GameObject>>& objects() const { return objects_; }

    // Look-ups. Only active objects are found unless stated otherwise.
    GameObject* find(const std::string& name) const;
    GameObject* find_any(const std::string& name) const;  // inactive objects too
    // "Root/Child/Grandchild", inactive objects too.
    GameObject* find_path(const std::string& path) const;
    std::vector<GameObject*> find_with_tag(const std::string& tag) const;
    GameObject* find_first_with_tag(const std::string& tag) const;
    template <class T>
    T* find_first() const;
    template <class T>
    std::vector<T*> find_all(bool include_inactive = false) const;

    // Systems.
    template <class T, class... Args>
    T& add_system(Args&&... args);
    template <class T>
    T* system() const;

    GameTime& time() { return time_; }
    const GameTime& time() const { return time_; }
    Scheduler& scheduler() { return scheduler_; }
    const Scheduler& scheduler() const { return scheduler_; }
    SceneManager& scenes() { return scenes_; }
    // The saved-progress store; tests and headless runs may give an in-memory one.
    Store& store() const;
    bool has_store() const { return store_ != nullptr; }
    void set_store(std::shared_ptr<Store> store) { store_ = std::move(store); }

    // Runs one frame of `unscaled_dt` seconds.
    void step(float unscaled_dt);
    void run_frames(int frames, float unscaled_dt = 1.0f / 60.0f);

    void request_quit() { quit_requested_ = true; }
    bool quit_requested() const { return quit_requested_; }

    // Object-model bookkeeping, called by GameObject and Component.
    void component_added(Component& component);
    void refresh_component(Component& component);
    void refresh_subtree(GameObject& root);

    // The components whose hooks may run this frame (enabled, on an active object), in
    // scene order.
    const ComponentList& live_components() const { return live_; }

    // Objects placed again (their own transform changed, or their parent) since the last
    // take_moved(), each once; what hangs from them moved too. Noted only while some system
    // asks for it (the physics, to leave alone the bodies nothing moved; it stops noting
    // while it writes back what it simulated itself), and never with a destroyed object in
    // the list.
    void set_noting_moves(bool on);
    bool noting_moves() const { return noting_moves_; }
    void note_moved(GameObject& object) {
        if (noting_moves_ && !object.move_noted_) {
            object.move_noted_ = true;
            moved_.push_back(&object);
        }
    }
    std::vector<GameObject*> take_moved();

    // The every-frame hooks, as bits: each has its own list of the live components that may
    // do something in it.
    static constexpr std::uint8_t kFixedUpdateHook = 1;
    static constexpr std::uint8_t kUpdateHook = 2;
    static constexpr std::uint8_t kLateUpdateHook = 4;

  private:
    friend class SceneManager;

    // Components of active objects that are one kind of component (a class and what derives
    // from it), kept from the first look-up of that kind on.
    struct KindList {
        bool (*is_a)(const Component&) = nullptr;
        ComponentList members;
    };
    template <class T>
    static bool is_kind(const Component& c) {
        return dynamic_cast<const T*>(&c) != nullptr;
    }
    template <class T>
    static T* as_kind(Component* c) {
        if constexpr (std::is_base_of_v<Component, T>) {
            return static_cast<T*>(c);
        } else {
            return dynamic_cast<T*>(c);
        }
    }
    // The list of a kind; null while a scene is being built (its objects are not yet
    // counted), when look-ups walk the objects instead.
    const ComponentList* kind_list(std::size_t slot, bool (*is_a)(const Component&)) const;
    void set_live(Component& c, bool live);
    void set_listed(Component& c, bool listed);
    EngineSystem* cached_system(std::size_t slot, EngineSystem* (*find)(const Engine&)) const;

    template <class F>
    void guard(Component& c, const char* hook, F&& f);
    // Runs `f` (one hook) on each live component of `list`, dropping those whose `hook` is
    // the empty one.
    template <class F>
    void for_each_live(ComponentList& list, std::uint8_t hook, F&& f);
    void run_pending_starts();
    void flush_destroys();
    void mark_destroyed(GameObject& object);
    // A component's last hooks, whichever way it goes: off every list, on_disable if it was
    // live, on_destroy if it woke, and none of its delayed calls or routines left.
    void retire(Component& c);
    // Tears down `object` and what hangs from it, adding each to `removed`; forget() then
    // drops them all from the object list in one pass.
    void tear_down_subtree(GameObject& object, std::vector<GameObject*>& removed);
    void forget(const std::vector<GameObject*>& removed);
    void collect_subtree(GameObject& root, std::vector<std::shared_ptr<Component>>& out);

    // Scene loading.
    void begin_loading() { ++loading_; }
    void finish_loading();
    void unload_scene();

    std::vector<std::shared_ptr<GameObject>> objects_;
    std::vector<std::unique_ptr<EngineSystem>> systems_;
    std::vector<std::weak_ptr<Component>> pending_starts_;
    std::vector<std::weak_ptr<GameObject>> destroy_objects_;
    std::vector<std::weak_ptr<Component>> destroy_components_;
    GameTime time_;
    Scheduler scheduler_;
    SceneManager scenes_;
    std::shared_ptr<Store> store_;
    int loading_ = 0;
    bool quit_requested_ = false;
    std::uint64_t next_object_order_ = 0;
    ComponentList live_;
    bool noting_moves_ = false;
    std::vector<GameObject*> moved_;
    bool noted_gone_ = false;  // an object in `moved_` was torn down
    // Live components whose hook is not known to be empty, one list per every-frame hook.
    ComponentList fixed_updates_;
    ComponentList updates_;
    ComponentList late_updates_;
    mutable std::vector<std::unique_ptr<KindList>> kinds_;  // by type slot
    struct SystemSlot {
        bool known = false;
        EngineSystem* system = nullptr;
    };
    mutable std::vector<SystemSlot> system_slots_;  // by type slot
};

template <class T>
T* Engine::find_first() const {
    if (const ComponentList* list = kind_list(type_slot<T>(), &is_kind<T>)) {
        for (Component* c : list->items()) {
            if (!c->is_destroyed() && !c->game_object().is_destroyed()) {
                return as_kind<T>(c);
            }
        }
        return nullptr;
    }
    for (const auto& o : objects_) {
        if (!o->is_destroyed() && o->active_in_hierarchy()) {
            if (T* t = o->get_component<T>()) {
                return t;
            }
        }
    }
    return nullptr;
}

template <class T>
std::vector<T*> Engine::find_all(bool include_inactive) const {
    std::vector<T*> out;
    if (!include_inactive) {
        if (const ComponentList* list = kind_list(type_slot<T>(), &is_kind<T>)) {
            for (Component* c : list->items()) {
                if (!c->is_destroyed() && !c->game_object().is_destroyed()) {
                    out.push_back(as_kind<T>(c));
                }
            }
            return out;
        }
    }
    for (const auto& o : objects_) {
        if (!o->is_destroyed() && (include_inactive || o->active_in_hierarchy())) {
            for (T* t : o->get_components<T>()) {
                out.push_back(t);
            }
        }
    }
    return out;
}

template <class T, class... Args>
T& Engine::add_system(Args&&... args) {
    auto system = std::make_unique<T>(std::forward<Args>(args)...);
    T& result = *system;
    systems_.push_back(std::move(system));
    system_slots_.clear();  // a look-up that found nothing may find this one now
    return result;
}

template <class T>
T* Engine::system() const {
    // The first look-up of a type searches; later ones read what it found.
    EngineSystem* found = cached_system(type_slot<T>(), [](const Engine& e) -> EngineSystem* {
        for (const auto& s : e.systems_) {
            if (dynamic_cast<T*>(s.get()) != nullptr) {
                return s.get();
            }
        }
        return nullptr;
    });
    if constexpr (std::is_base_of_v<EngineSystem, T>) {
        return static_cast<T*>(found);
    } else {
        // An interface that a system also implements (an ad network, say): a cross-cast.
        return dynamic_cast<T*>(found);
    }
}

}  // namespace kb
