#include "engine/core/component_list.h"

#include <algorithm>

#include "engine/core/assert.h"
#include "engine/core/component.h"

namespace kb {

namespace {

// Scene order: by object, then by when the component was added to it.
bool before(const Component* a, const Component* b) {
    const std::uint64_t oa = a->game_object().scene_order();
    const std::uint64_t ob = b->game_object().scene_order();
    return oa != ob ? oa < ob : a->scene_order() < b->scene_order();
}

}  // namespace

std::size_t ComponentList::position(const Component& component) const {
    return static_cast<std::size_t>(
        std::lower_bound(items_.begin(), items_.end(), &component, before) - items_.begin());
}

bool ComponentList::contains(const Component& component) const {
    const std::size_t at = position(component);
    return at < items_.size() && items_[at] == &component;
}

bool ComponentList::insert(Component& component) {
    const std::size_t at = position(component);
    if (at < items_.size() && items_[at] == &component) {
        return false;
    }
    // Finding members by their place needs every place to be held by one component alone.
    KB_ASSERT_MSG(at == items_.size() || before(&component, items_[at]),
                  "two components share a place in scene order");
    items_.insert(items_.begin() + static_cast<std::ptrdiff_t>(at), &component);
    for (std::ptrdiff_t* cursor : cursors_) {
        if (static_cast<std::ptrdiff_t>(at) <= *cursor) {
            ++*cursor;  // in front of the walk: it is not visited in this walk
        }
    }
    return true;
}

bool ComponentList::erase(Component& component) {
    const std::size_t at = position(component);
    if (at >= items_.size() || items_[at] != &component) {
        return false;
    }
    items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(at));
    for (std::ptrdiff_t* cursor : cursors_) {
        if (static_cast<std::ptrdiff_t>(at) <= *cursor) {
            --*cursor;  // the walk goes on with what came after it
        }
    }
    return true;
}

void ComponentList::clear() {
    // A walk keeps its place as an index into the list, which emptying it would leave behind.
    KB_ASSERT_MSG(cursors_.empty(), "a component list is emptied while it is walked");
    items_.clear();
}

}  // namespace kb
