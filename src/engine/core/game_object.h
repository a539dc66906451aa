#pragma once
// A scene object: name, tag, its own active flag, a parent and children, a transform and
// components. Objects are made and owned by the Engine.
#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/core/ref.h"
#include "engine/core/transform.h"

namespace kb {

class Component;
class Engine;

class GameObject : public std::enable_shared_from_this<GameObject> {
  public:
    GameObject(Engine& engine, std::string name);
    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;
    ~GameObject();

    Engine& engine() const { return engine_; }
    const std::string& name() const { return name_; }
    void set_name(std::string name) { name_ = std::move(name); }
    const std::string& tag() const { return tag_; }
    void set_tag(std::string tag) { tag_ = std::move(tag); }
    bool compare_tag(const std::string& tag) const { return tag_ == tag; }

    bool active_self() const { return active_self_; }
    // Its own flag and every parent's; kept up to date as flags and parents change.
    bool active_in_hierarchy() const { return active_in_hierarchy_; }
    // Activating runs wake (first time), on_enable and queues start for the components that
    // come alive; deactivating runs on_disable and stops their routines.
    void set_active(bool active);

    bool is_destroyed() const { return destroyed_; }
    // Kept when another scene is loaded (applies to a root object and its children).
    bool keep_across_loads() const { return keep_across_loads_; }
    void set_keep_across_loads(bool keep);

    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }

    GameObject* parent() const { return parent_; }
    // Re-parents this object; with keep_world_pose its world position and rotation stay.
    void set_parent(GameObject* parent, bool keep_world_pose = true);
    const std::vector<GameObject*>& children() const { return children_; }
    GameObject* find_child(const std::string& name) const;  // direct child by name
    GameObject* find_descendant(const std::string& name) const;
    // Path of names from the root, joined with '/'.
    std::string path() const;

    template <class T, class... Args>
    T& add_component(Args&&... args);

    template <class T>
    T* get_component() const;
    template <class T>
    T* get_component_in_children(bool include_inactive = false) const;
    template <class T>
    std::vector<T*> get_components() const;
    // A component by its class name (what scripts use).
    Component* find_component(const std::string& class_name) const;
    const std::vector<std::shared_ptr<Component>>& components() const { return components_; }

    Ref<GameObject> ref() { return Ref<GameObject>(shared_from_this()); }

    // Position among the engine's objects (creation order): walks visit objects in it.
    std::uint64_t scene_order() const { return scene_order_; }

  private:
    friend class Engine;
    void attach(std::shared_ptr<Component> component);
    // Works "active in hierarchy" out again for this object and everything below it.
    void update_active_in_hierarchy();

    Engine& engine_;
    std::string name_;
    std::string tag_ = "Untagged";
    bool active_self_ = true;
    bool active_in_hierarchy_ = true;
    bool keep_across_loads_ = false;
    bool destroyed_ = false;
    bool move_noted_ = false;  // in the engine's list of moved objects
    GameObject* parent_ = nullptr;
    std::vector<GameObject*> children_;
    Transform transform_;
    std::vector<std::shared_ptr<Component>> components_;
    std::uint64_t scene_order_ = 0;
    std::uint64_t next_component_order_ = 0;
};

}  // namespace kb

// The templates below need Component complete.
#include "engine/core/component.h"

namespace kb {

template <class T, class... Args>
T& GameObject::add_component(Args&&... args) {
    static_assert(std::is_base_of_v<Component, T>, "components derive from kb::Component");
    auto component = std::make_shared<T>(std::forward<Args>(args)...);
    T& result = *component;
    attach(std::move(component));
    return result;
}

template <class T>
T* GameObject::get_component() const {
    for (const auto& c : components_) {
        if (auto* t = dynamic_cast<T*>(c.get()); t != nullptr && !c->is_destroyed()) {
            return t;
        }
    }
    return nullptr;
}

template <class T>
std::vector<T*> GameObject::get_components() const {
    std::vector<T*> out;
    for (const auto& c : components_) {
        if (auto* t = dynamic_cast<T*>(c.get()); t != nullptr && !c->is_destroyed()) {
            out.push_back(t);
        }
    }
    return out;
}

template <class T>
T* GameObject::get_component_in_children(bool include_inactive) const {
    if (!include_inactive && !active_in_hierarchy()) {
        return nullptr;
    }
    if (T* own = get_component<T>()) {
        return own;
    }
    for (GameObject* child : children_) {
        if (T* found = child->get_component_in_children<T>(include_inactive)) {
            return found;
        }
    }
    return nullptr;
}

}  // namespace kb
