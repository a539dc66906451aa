/*
 * Keeps the object tree consistent: parent and child links change together, and each object caches
 * whether it and all its ancestors are active. A change of flag or parent first settles that cache
 * down the subtree, then has the engine refresh the subtree's components. Name look-ups walk the
 * same links.
 */
#include "engine/core/game_object.h"

#include <algorithm>

#include "engine/core/engine.h"

namespace kb {

GameObject::GameObject(Engine& engine, std::string name)
    : engine_(engine), name_(std::move(name)), transform_(*this) {}

GameObject::~GameObject() = default;

// Trusts the parent's cached flag, so it must run from the top down. Under an inactive parent, a
// child with active_self_ true still gets false.
void GameObject::update_active_in_hierarchy() {
    const bool active = active_self_ && (parent_ == nullptr || parent_->active_in_hierarchy_);
    if (active == active_in_hierarchy_) {
        return;  // nothing below changes either
    }
    active_in_hierarchy_ = active;
    for (GameObject* child : children_) {
        child->update_active_in_hierarchy();
    }
}

void GameObject::set_active(bool active) {
    if (active_self_ == active) {
        return;
    }
    active_self_ = active;
    update_active_in_hierarchy();
    engine_.refresh_subtree(*this);
}

void GameObject::set_keep_across_loads(bool keep) {
    // Only whole trees are kept: keeping a child keeps its root.
    GameObject* root = this;
    while (root->parent_ != nullptr) {
        root = root->parent_;
    }
    root->keep_across_loads_ = keep;
    keep_across_loads_ = keep;
}

void GameObject::set_parent(GameObject* parent, bool keep_world_pose) {
    if (parent == parent_ || parent == this) {
        return;
    }
    // Walks up from the new parent: with A above B, A.set_parent(B) visits B, then A, and is
    // refused. A null parent skips the walk and makes this object a root.
    for (GameObject* p = parent; p != nullptr; p = p->parent_) {
        if (p == this) {
            return;  // would make a loop
        }
    }
    // Read while the old parent is still linked, because the world pose depends on it.
    const Vec3 world_position = transform_.position();
    const Quat world_rotation = transform_.rotation();
    if (parent_ != nullptr) {
        std::erase(parent_->children_, this);
    }
    parent_ = parent;
    if (parent_ != nullptr) {
        parent_->children_.push_back(this);
    }
    transform_.forget_world();
    update_active_in_hierarchy();
    if (keep_world_pose) {
        transform_.set_position_and_rotation(world_position, world_rotation);
    }
    engine_.note_moved(*this);  // a new parent may place it elsewhere
    engine_.refresh_subtree(*this);
}

GameObject* GameObject::find_child(const std::string& name) const {
    for (GameObject* child : children_) {
        if (child->name_ == name && !child->destroyed_) {
            return child;
        }
    }
    return nullptr;
}

// Direct children win, then each child's subtree is searched in turn, so the result need not be
// the shallowest: A/C/X is found before B/X when A precedes B.
GameObject* GameObject::find_descendant(const std::string& name) const {
    if (GameObject* direct = find_child(name)) {
        return direct;
    }
    for (GameObject* child : children_) {
        if (GameObject* found = child->find_descendant(name)) {
            return found;
        }
    }
    return nullptr;
}

std::string GameObject::path() const {
    return parent_ != nullptr ? parent_->path() + "/" + name_ : name_;
}

// Compares the class name alone, so a base class's name does not match a derived component, unlike
// get_component.
Component* GameObject::find_component(const std::string& class_name) const {
    for (const auto& c : components_) {
        if (!c->is_destroyed() && c->class_info().name() == class_name) {
            return c.get();
        }
    }
    return nullptr;
}

// The owner, order number and list entry are set before the engine is told, so it sees a fully
// attached component. The list takes a copy of the pointer, which keeps `component` valid for that
// last call.
void GameObject::attach(std::shared_ptr<Component> component) {
    component->owner_ = this;
    component->scene_order_ = next_component_order_++;
    components_.push_back(component);
    engine_.component_added(*component);
}

}  // namespace kb
