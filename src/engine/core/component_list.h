#pragma once
// Components kept in scene order (the order of their objects' creation, then the order in
// which they were added to their object), so that walking the list visits them exactly as a
// walk over every object would, while costing only what is in the list. Members can come and
// go while the list is being walked: walks in progress move with the changes, so none is
// skipped or seen twice.
#include <cstddef>
#include <vector>

namespace kb {

class Component;

class ComponentList {
  public:
    // False if it was already there.
    bool insert(Component& component);
    // False if it was not there.
    bool erase(Component& component);
    bool contains(const Component& component) const;
    std::size_t size() const { return items_.size(); }
    bool empty() const { return items_.empty(); }
    const std::vector<Component*>& items() const { return items_; }
    // Not while the list is being walked.
    void clear();
    // Drops every member for which `drop` is true, in one pass; does nothing while the list
    // is being walked (a walk keeps its place as an index).
    template <class P>
    void erase_if(P&& drop);

    // Calls f for each member in order; members added behind the current one during the walk
    // are visited, those added before it are not, and removed ones are never seen.
    template <class F>
    void walk(F&& f);

  private:
    // The position where `component` is or would go.
    std::size_t position(const Component& component) const;

    std::vector<Component*> items_;
    std::vector<std::ptrdiff_t*> cursors_;  // walks in progress
};

template <class P>
void ComponentList::erase_if(P&& drop) {
    if (cursors_.empty()) {
        std::erase_if(items_, [&](Component* c) { return drop(*c); });
    }
}

template <class F>
void ComponentList::walk(F&& f) {
    std::ptrdiff_t i = 0;
    cursors_.push_back(&i);
    struct Pop {
        std::vector<std::ptrdiff_t*>& cursors;
        ~Pop() { cursors.pop_back(); }
    } pop{cursors_};
    for (; i < static_cast<std::ptrdiff_t>(items_.size()); ++i) {
        f(*items_[static_cast<std::size_t>(i)]);
    }
}

}  // namespace kb
