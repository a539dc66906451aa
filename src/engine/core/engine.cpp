/*
 * Owns the scene's objects and carries their components through waking, starting, the per-frame
 * hooks and destruction. Changes of state meet in refresh_component, which compares a component's
 * flags with what should hold now, runs the hooks that are due and updates the lists that step()
 * walks. Destruction comes in two stages: destroy() marks and queues, and flush_destroys() tears
 * down near the end of the frame, while destroy_immediate() and unload_scene() tear down at once.
 * During loading the waking is held back, and finish_loading() then does it for everything
 * together.
 */
#include "engine/core/engine.h"

#include <algorithm>
#include <stdexcept>
#include <unordered_set>

#include "engine/core/assert.h"
#include "engine/core/log.h"

namespace kb {

Engine::Engine() : scenes_(*this) {}

Engine::~Engine() {
    // Components may reach systems and the scheduler from their last hooks: tear the
    // objects down while those still exist.
    scheduler_.clear();
    // The root is looked up afresh each round: tearing one down takes its whole subtree out of
    // objects_, and last hooks may create or destroy further objects.
    while (!objects_.empty()) {
        std::shared_ptr<GameObject> root;
        for (const auto& o : objects_) {
            if (o->parent() == nullptr) {
                root = o;
                break;
            }
        }
        if (!root) {
            root = objects_.front();
        }
        destroy_immediate(*root);
    }
    systems_.clear();
}

Store& Engine::store() const {
    if (!store_) {
        throw std::logic_error("the saved-progress store is not open");
    }
    return *store_;
}

// Runs one hook and logs whatever it throws, so a failing component does not stop the frame for
// the others. Callers set their flags before calling, so a hook that threw still counts as run and
// is not tried again.
template <class F>
void Engine::guard(Component& c, const char* hook, F&& f) {
    try {
        f();
    } catch (const std::exception& e) {
        log_error(std::string("Error in ") + c.class_info().name() + "." + hook + " on '" +
                  c.name() + "': " + e.what());
    } catch (...) {
        log_error(std::string("Error in ") + c.class_info().name() + "." + hook + " on '" +
                  c.name() + "'");
    }
}

GameObject& Engine::create_object(const std::string& name, GameObject* parent) {
    auto object = std::make_shared<GameObject>(*this, name);
    // Orders only go up and objects are appended, so objects_ stays in creation order. The
    // searches below rely on that when they return the first match.
    object->scene_order_ = next_object_order_++;
    objects_.push_back(object);
    if (parent != nullptr) {
        object->set_parent(parent, false);
    }
    return *object;
}

void Engine::component_added(Component& component) {
    if (loading_ == 0) {
        refresh_component(component);
    }
}

// Brings one component's hooks in line with its flags, and does nothing if they already agree, so
// it may be called after any change. For example, a disabled component on an active object gets
// awake but not on_enable; enabling it later runs on_enable and queues its start.
void Engine::refresh_component(Component& c) {
    if (loading_ > 0 || c.owner_ == nullptr) {
        return;
    }
    GameObject& o = *c.owner_;
    const bool object_live = !o.is_destroyed() && o.active_in_hierarchy();
    if (object_live && !c.awoken_ && !c.destroyed_) {
        // Set before the hook runs: if awake() calls set_enabled(), the nested refresh finds the
        // flag set and does not wake the component twice.
        c.awoken_ = true;
        guard(c, "awake", [&] { c.awake(); });
    }
    // The wake may have changed things: look again.
    const bool live = c.enabled_ && !c.destroyed_ && !o.is_destroyed() && o.active_in_hierarchy();
    if (live && !c.live_) {
        set_live(c, true);
        guard(c, "on_enable", [&] { c.on_enable(); });
        // A component switched off and on again before its start has run is still in the queue;
        // start_queued_ keeps it from being added a second time.
        if (!c.started_ && !c.start_queued_) {
            c.start_queued_ = true;
            pending_starts_.push_back(c.weak_from_this());
        }
    } else if (!live && c.live_) {
        set_live(c, false);
        guard(c, "on_disable", [&] { c.on_disable(); });
    }
    // Disabling just the component does not stop its routines, and its delayed calls are left
    // alone here in either case; retire() is what cancels those.
    if (!o.active_in_hierarchy() || c.destroyed_) {
        scheduler_.stop_routines(c);  // deactivating an object stops its routines
    }
    // The hooks may have changed anything: list it by what holds now.
    set_listed(c, !c.destroyed_ && !o.is_destroyed() && o.active_in_hierarchy());
}

// Call this only when the live flag really changes, since both asserts fail on a repeat. The flag
// and the lists change before the caller runs on_enable or on_disable, so those hooks already see
// the new state.
void Engine::set_live(Component& c, bool live) {
    c.live_ = live;
    // The live list holds exactly the components whose live flag is set; each hook's list
    // those of them whose hook has not been found empty.
    const std::pair<ComponentList*, std::uint8_t> hooks[] = {{&fixed_updates_, kFixedUpdateHook},
                                                             {&updates_, kUpdateHook},
                                                             {&late_updates_, kLateUpdateHook}};
    if (live) {
        const bool added = live_.insert(c);
        KB_ASSERT_MSG(added, "a component going live was already in the live list");
        for (const auto& [list, hook] : hooks) {
            if ((c.empty_hooks_ & hook) == 0) {
                list->insert(c);
            }
        }
    } else {
        const bool removed = live_.erase(c);
        KB_ASSERT_MSG(removed, "a live component was missing from the live list");
        for (const auto& [list, hook] : hooks) {
            // The component may have left this list earlier because its hook was empty; erase()
            // then just returns false, which is why there is no assert here.
            list->erase(c);
        }
    }
}

// Being listed does not depend on enabled_: a disabled component of an active object stays in its
// kind's list, although it is not in the live list.
void Engine::set_listed(Component& c, bool listed) {
    if (c.listed_ == listed) {
        return;
    }
    c.listed_ = listed;
    for (const auto& kind : kinds_) {
        if (kind && kind->is_a(c)) {
            // A kind's list holds exactly its listed components.
            if (listed) {
                const bool added = kind->members.insert(c);
                KB_ASSERT_MSG(added, "a component being listed was already in its kind's list");
            } else {
                const bool removed = kind->members.erase(c);
                KB_ASSERT_MSG(removed, "a listed component was missing from its kind's list");
            }
        }
    }
}

// Builds the list for a kind the first time it is asked for; from then on set_listed() keeps it up
// to date. It returns null during loading, when components are not yet listed, so callers need
// another way to search then. Each KindList has its own allocation, so a returned pointer stays
// good when kinds_ grows.
const ComponentList* Engine::kind_list(std::size_t slot, bool (*is_a)(const Component&)) const {
    if (loading_ > 0) {
        return nullptr;
    }
    if (slot >= kinds_.size()) {
        kinds_.resize(slot + 1);
    }
    if (!kinds_[slot]) {
        auto kind = std::make_unique<KindList>();
        kind->is_a = is_a;
        for (const auto& o : objects_) {
            for (const auto& c : o->components_) {
                if (c->listed_ && is_a(*c)) {
                    kind->members.insert(*c);
                }
            }
        }
        kinds_[slot] = std::move(kind);
    }
    return &kinds_[slot]->members;
}

EngineSystem* Engine::cached_system(std::size_t slot, EngineSystem* (*find)(const Engine&)) const {
    if (slot >= system_slots_.size()) {
        system_slots_.resize(slot + 1);
    }
    SystemSlot& entry = system_slots_[slot];
    // The separate flag lets a null result be remembered too, so a system that was not found is
    // not searched for on each call.
    if (!entry.known) {
        entry.system = find(*this);
        entry.known = true;
    }
    return entry.system;
}

void Engine::collect_subtree(GameObject& root, std::vector<std::shared_ptr<Component>>& out) {
    for (const auto& c : root.components_) {
        out.push_back(c);
    }
    for (GameObject* child : root.children_) {
        collect_subtree(*child, out);
    }
}

void Engine::refresh_subtree(GameObject& root) {
    if (loading_ > 0) {
        return;
    }
    // A copy with shared ownership is needed because the hooks may add or remove components and
    // children while the refresh goes on. Parents come before their children in it, so they wake
    // first.
    std::vector<std::shared_ptr<Component>> list;
    collect_subtree(root, list);
    for (const auto& c : list) {
        refresh_component(*c);
    }
}

void Engine::finish_loading() {
    // Loads may nest: going from 2 to 1 returns here, and only the outermost one, going from 1 to
    // 0, wakes the objects.
    if (--loading_ > 0) {
        return;
    }
    std::vector<std::shared_ptr<Component>> list;
    for (const auto& o : objects_) {
        for (const auto& c : o->components_) {
            list.push_back(c);
        }
    }
    // Every wake of the new scene runs before any start: starts wait for the next frame.
    for (const auto& c : list) {
        refresh_component(*c);
    }
}

void Engine::unload_scene() {
    for (const auto& s : systems_) {
        s->on_scene_unload();
    }
    std::vector<std::shared_ptr<GameObject>> roots;
    for (const auto& o : objects_) {
        // The keep flag is read on roots alone, so a child that has it set still goes when its
        // root is not kept.
        if (o->parent() == nullptr && !o->keep_across_loads()) {
            roots.push_back(o);
        }
    }
    // Every object is torn down first and the object list compacted once at the end, so
    // unloading stays linear in the number of objects.
    std::vector<GameObject*> removed;
    for (const auto& root : roots) {
        // Marking the whole subtree first means that hooks run during its teardown see each of its
        // objects as destroyed, and a refresh they cause cannot wake anything in it.
        mark_destroyed(*root);
        tear_down_subtree(*root, removed);
    }
    forget(removed);
}

void Engine::mark_destroyed(GameObject& object) {
    object.destroyed_ = true;
    for (const auto& c : object.components_) {
        c->destroyed_ = true;
    }
    for (GameObject* child : object.children_) {
        mark_destroyed(*child);
    }
}

void Engine::destroy(GameObject& object) {
    if (object.is_destroyed()) {
        return;
    }
    // The marks take effect at once, so the update walks skip these components for the rest of the
    // frame, but on_disable and on_destroy wait for flush_destroys(). The queue holds weak
    // pointers because the object may be torn down by another route before then.
    mark_destroyed(object);
    destroy_objects_.push_back(object.weak_from_this());
}

void Engine::destroy(Component& component) {
    if (component.destroyed_) {
        return;
    }
    component.destroyed_ = true;
    destroy_components_.push_back(component.weak_from_this());
}

// Runs the last hooks of a component: on_disable if it was live, then on_destroy if it was ever
// woken. The scheduler is cleared last so that calls or routines started by those two hooks are
// dropped as well.
void Engine::retire(Component& c) {
    c.destroyed_ = true;
    set_listed(c, false);
    if (c.live_) {
        set_live(c, false);
        guard(c, "on_disable", [&] { c.on_disable(); });
    }
    if (c.awoken_) {
        guard(c, "on_destroy", [&] { c.on_destroy(); });
    }
    scheduler_.cancel_calls(c);
    scheduler_.stop_routines(c);
}

// Releases the engine's ownership of objects already torn down. The moved list holds plain
// pointers, so it has to be purged before objects_ lets go of them. A single object is compared
// directly, without building a set.
void Engine::forget(const std::vector<GameObject*>& removed) {
    if (removed.empty()) {
        return;
    }
    if (noted_gone_) {
        // One pass for a whole scene's worth, before the objects themselves go.
        noted_gone_ = false;
        const std::unordered_set<const GameObject*> gone(removed.begin(), removed.end());
        std::erase_if(moved_, [&](const GameObject* o) { return gone.contains(o); });
    }
    if (removed.size() == 1) {
        std::erase_if(objects_,
                      [&](const std::shared_ptr<GameObject>& o) { return o.get() == removed[0]; });
        return;
    }
    const std::unordered_set<const GameObject*> gone(removed.begin(), removed.end());
    std::erase_if(objects_,
                  [&](const std::shared_ptr<GameObject>& o) { return gone.contains(o.get()); });
}

void Engine::tear_down_subtree(GameObject& object, std::vector<GameObject*>& removed) {
    // Children first, last to first, so a parent outlives what hangs from it.
    while (!object.children_.empty()) {
        tear_down_subtree(*object.children_.back(), removed);
    }
    // Systems are told while the object still has its components and its parent.
    for (const auto& s : systems_) {
        s->on_object_destroyed(object);
    }
    // Hooks may change the object's own list while it is being walked, so a copy is walked, which
    // also keeps each component alive through its last hooks.
    std::vector<std::shared_ptr<Component>> components = object.components_;
    object.destroyed_ = true;
    if (object.move_noted_) {
        object.move_noted_ = false;
        noted_gone_ = true;  // forget() takes it out of the moved list with the rest
    }
    for (const auto& c : components) {
        retire(*c);
    }
    if (object.parent_ != nullptr) {
        // Children go last to first: the one going is nearly always at the back.
        std::vector<GameObject*>& siblings = object.parent_->children_;
        if (!siblings.empty() && siblings.back() == &object) {
            siblings.pop_back();
        } else {
            std::erase(siblings, &object);
        }
        object.parent_ = nullptr;
        object.transform_.forget_world();
    }
    object.components_.clear();
    removed.push_back(&object);
}

void Engine::destroy_immediate(GameObject& object) {
    // forget() drops the engine's pointer, which may be the last one; this keeps the object in
    // existence until the function returns.
    auto keep_alive = object.shared_from_this();
    mark_destroyed(object);
    std::vector<GameObject*> removed;
    tear_down_subtree(object, removed);
    forget(removed);
}

void Engine::flush_destroys() {
    // Walked by index because a last hook may queue more components, which can reallocate the
    // vector; those are handled in this same loop. Components go before objects, so one queued
    // along with its object is already off the object's list and is not retired twice.
    for (std::size_t i = 0; i < destroy_components_.size(); ++i) {
        std::shared_ptr<Component> c = destroy_components_[i].lock();
        if (!c || c->owner_ == nullptr) {
            continue;
        }
        retire(*c);
        std::erase(c->owner_->components_, c);
    }
    destroy_components_.clear();
    // Held until forget() is done, since removed contains plain pointers to these objects.
    std::vector<std::shared_ptr<GameObject>> keep_alive;
    std::vector<GameObject*> removed;
    for (std::size_t i = 0; i < destroy_objects_.size(); ++i) {
        if (std::shared_ptr<GameObject> o = destroy_objects_[i].lock()) {
            keep_alive.push_back(o);
            tear_down_subtree(*o, removed);
        }
    }
    destroy_objects_.clear();
    forget(removed);
}

void Engine::run_pending_starts() {
    // Starts may activate objects whose starts then run in the same pass.
    for (int pass = 0; pass < 64 && !pending_starts_.empty(); ++pass) {
        std::vector<std::weak_ptr<Component>> batch;
        // Swapping gives starts queued during this pass a fresh vector, so the one being walked
        // does not change.
        batch.swap(pending_starts_);
        for (const auto& weak : batch) {
            std::shared_ptr<Component> c = weak.lock();
            if (!c) {
                continue;
            }
            c->start_queued_ = false;
            if (c->started_ || !c->is_active_and_enabled()) {
                continue;  // not alive any more: it is queued again when it comes back
            }
            c->started_ = true;
            guard(*c, "start", [&] { c->start(); });
        }
    }
}

template <class F>
void Engine::for_each_live(ComponentList& list, std::uint8_t hook, F&& f) {
    // Only the live components, in scene order. Components made during the pass have not
    // started, so they are not visited in it; ones that go away or are switched off by a hook
    // leave the list before their turn. One whose hook turns out to be the empty one leaves
    // this hook's list, so a level full of props that never act costs nothing a frame.
    // They leave together after the walk: a scene's worth leaving one by one would move the
    // rest of the list along each time.
    bool found_empty = false;
    list.walk([&](Component& c) {
        if (c.started_ && c.enabled_ && !c.destroyed_ && !c.owner_->is_destroyed() &&
            c.owner_->active_in_hierarchy()) {
            f(c);
            // The base hook sets its bit during the first call, so an inherited update() runs once
            // and is found here. If the list is still being walked further out, erase_if does
            // nothing, but the bit stays set and the next pass tries again.
            found_empty = found_empty || (c.empty_hooks_ & hook) != 0;
        }
    });
    if (found_empty) {
        list.erase_if([hook](const Component& c) { return (c.empty_hooks_ & hook) != 0; });
    }
}

// Runs one frame. The number of fixed steps comes from the clock and may be zero, in which case
// the fixed hooks and physics are skipped.
void Engine::step(float unscaled_dt) {
    const int steps = time_.begin_frame(unscaled_dt);
    for (const auto& s : systems_) {
        s->before_frame();
    }
    run_pending_starts();
    for (int i = 0; i < steps; ++i) {
        time_.set_in_fixed_step(true);
        for_each_live(fixed_updates_, kFixedUpdateHook,
                      [&](Component& c) { guard(c, "fixed_update", [&] { c.fixed_update(); }); });
        for (const auto& s : systems_) {
            s->physics_step(GameTime::kFixedDelta);
        }
        time_.set_in_fixed_step(false);
    }
    // Starts run a second time for components that went live during the fixed steps, so they can
    // get their first update in this frame. Ones that go live during the updates wait for the next
    // frame.
    run_pending_starts();
    scheduler_.run_due_calls(time_.time());
    for_each_live(updates_, kUpdateHook,
                  [&](Component& c) { guard(c, "update", [&] { c.update(); }); });
    scheduler_.resume_routines(time_.time(), time_.frame_count());
    for_each_live(late_updates_, kLateUpdateHook,
                  [&](Component& c) { guard(c, "late_update", [&] { c.late_update(); }); });
    for (const auto& s : systems_) {
        s->after_update();
    }
    for (const auto& s : systems_) {
        s->render();
    }
    // Nothing is torn down by the queue until rendering is over, and objects marked this frame are
    // gone before a queued scene load begins.
    flush_destroys();
    scenes_.perform_queued_load();
}

void Engine::run_frames(int frames, float unscaled_dt) {
    // Quitting is checked between frames, so the frame in which it is requested still runs to its
    // end.
    for (int i = 0; i < frames && !quit_requested_; ++i) {
        step(unscaled_dt);
    }
}

void Engine::set_noting_moves(bool on) {
    noting_moves_ = on;
}

std::vector<GameObject*> Engine::take_moved() {
    std::vector<GameObject*> out;
    out.swap(moved_);
    for (GameObject* o : out) {
        // Clearing the note lets the object be noted again at its next move. The returned pointers
        // do not own their objects, so use them before anything is torn down.
        o->move_noted_ = false;
    }
    return out;
}

GameObject* Engine::find(const std::string& name) const {
    for (const auto& o : objects_) {
        if (o->name() == name && !o->is_destroyed() && o->active_in_hierarchy()) {
            return o.get();
        }
    }
    return nullptr;
}

GameObject* Engine::find_any(const std::string& name) const {
    for (const auto& o : objects_) {
        if (o->name() == name && !o->is_destroyed()) {
            return o.get();
        }
    }
    return nullptr;
}

// Finds an object by names from a root down, inactive roots included. For "A/B/C" the root name is
// "A"; the first round takes "B" from between the slashes at 1 and 3, and the second takes "C", as
// the last length runs past the end and substr cuts it short. If the path breaks off under one
// root, the next root of the same name is tried.
GameObject* Engine::find_path(const std::string& path) const {
    std::size_t slash = path.find('/');
    const std::string root_name = path.substr(0, slash);
    for (const auto& o : objects_) {
        if (o->parent() != nullptr || o->is_destroyed() || o->name() != root_name) {
            continue;
        }
        GameObject* at = o.get();
        std::size_t start = slash;
        while (at != nullptr && start != std::string::npos) {
            const std::size_t next = path.find('/', start + 1);
            at = at->find_child(path.substr(start + 1, next - start - 1));
            start = next;
        }
        if (at != nullptr) {
            return at;
        }
    }
    return nullptr;
}

std::vector<GameObject*> Engine::find_with_tag(const std::string& tag) const {
    std::vector<GameObject*> out;
    for (const auto& o : objects_) {
        if (o->tag() == tag && !o->is_destroyed() && o->active_in_hierarchy()) {
            out.push_back(o.get());
        }
    }
    return out;
}

GameObject* Engine::find_first_with_tag(const std::string& tag) const {
    for (const auto& o : objects_) {
        if (o->tag() == tag && !o->is_destroyed() && o->active_in_hierarchy()) {
            return o.get();
        }
    }
    return nullptr;
}

}  // namespace kb
