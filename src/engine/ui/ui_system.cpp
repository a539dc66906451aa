/*
 * Turns mouse and touch input into pointer events and settles which element lies on top.
 * before_frame() routes the input: a press finds its target through pointer_target_at() and is
 * kept in pointers_, and later moves and the release go to that same target wherever the pointer
 * is by then. Each step also adds an event to stream_, which after_update() hands to the listeners
 * once the focus has been dealt with. Drawing, hit tests and the choice of focus scope share the
 * order given by draw_order_key().
 */
#include "engine/ui/ui_system.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/focus.h"
#include "engine/ui/graphic.h"
#include "engine/ui/pointer_handler.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_area.h"

namespace kb {

namespace {

// Where an object comes in the interface's drawing order, as a key that sorts like a walk of
// the scene: roots by their canvas's sort order and then as they were made, each object before
// its children, children in their order.
std::vector<std::int64_t> draw_order_key(const GameObject& object) {
    // Collected from the object up to its root, then reversed. The first child of the second child
    // of a root with sort order 5 and scene order 12 gets {5, 12, 1, 0}; its parent's key {5, 12,
    // 1} is a prefix of that and so sorts before it.
    std::vector<std::int64_t> key;
    const GameObject* o = &object;
    for (; o->parent() != nullptr; o = o->parent()) {
        const auto& siblings = o->parent()->children();
        key.push_back(std::find(siblings.begin(), siblings.end(), o) - siblings.begin());
    }
    key.push_back(static_cast<std::int64_t>(o->scene_order()));
    const Canvas* canvas = o->get_component<Canvas>();
    // Only a Canvas on the root counts, and a root without one sorts as 0.
    key.push_back(canvas != nullptr ? canvas->sort_order : 0);
    std::reverse(key.begin(), key.end());
    return key;
}

// `items` (components of active objects, in scene order) in the interface's drawing order;
// components of one object keep the order they were added in.
template <class T>
std::vector<T*> in_draw_order(std::vector<T*> items) {
    // Each key is worked out once here, not again at every comparison of the sort.
    std::vector<std::pair<std::vector<std::int64_t>, T*>> keyed;
    keyed.reserve(items.size());
    for (T* item : items) {
        keyed.emplace_back(draw_order_key(item->game_object()), item);
    }
    // Only the keys are compared, so components of one object tie, and the stable sort leaves them
    // as they came.
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (std::size_t i = 0; i < keyed.size(); ++i) {
        items[i] = keyed[i].second;
    }
    return items;
}

bool has_live_handler(const GameObject& o) {
    for (const auto& c : o.components()) {
        // PointerHandler is a separate base beside Component, so the cast goes across and gives
        // null for components that do not handle pointers.
        if (dynamic_cast<PointerHandler*>(c.get()) != nullptr && c->is_active_and_enabled()) {
            return true;
        }
    }
    return false;
}

}  // namespace

void UiSystem::set_screen_size(Vec2 pixels) {
    // An unusable size is ignored and the last one kept, because the scales are worked out from it
    // and later divided by.
    if (pixels.x >= 1.0f && pixels.y >= 1.0f && std::isfinite(pixels.x) &&
        std::isfinite(pixels.y)) {
        screen_size_ = pixels;
    }
}

float UiSystem::canvas_scale() const {
    // The geometric mean of the two ratios: a screen four times the reference width at the
    // reference height gives 2.
    return std::sqrt((screen_size_.x / kReferenceSize.x) * (screen_size_.y / kReferenceSize.y));
}

void UiSystem::set_interface_scale(float scale) {
    // The interface can be enlarged by up to half but not shrunk; a non-finite scale counts as 1.
    interface_scale_ = std::isfinite(scale) ? std::clamp(scale, 1.0f, 1.5f) : 1.0f;
}

void UiSystem::set_min_control_pixels(float pixels) {
    // Negative and non-finite input ends as 0, the value ReferenceSizedControls sets to ask for no
    // minimum.
    min_control_pixels_ = std::isfinite(pixels) && pixels > 0.0f ? pixels : 0.0f;
}

float UiSystem::canvas_scale(const Canvas* canvas) const {
    const float base = canvas_scale();
    // The last test is written as a negation so that it catches NaN as well as zero before the
    // division below.
    if (canvas == nullptr || interface_scale_ <= 1.0f || !(base > 0.0f)) {
        return base;
    }
    const Vec2 room = screen_size_ / base;  // the screen in reference units
    float extra = interface_scale_;
    // The enlargement stops where the canvas's layout would no longer fit. With a scale of 1.5,
    // room for 1920 units across and a layout 1600 wide, extra drops to 1.2. An axis whose layout
    // size is 0 sets no limit.
    if (canvas->layout_size.x > 0.0f) {
        extra = std::min(extra, room.x / canvas->layout_size.x);
    }
    if (canvas->layout_size.y > 0.0f) {
        extra = std::min(extra, room.y / canvas->layout_size.y);
    }
    // A layout larger than the screen would give less than 1; the canvas then keeps the base
    // scale.
    return base * std::max(extra, 1.0f);
}

// Both look-ups start from the engine's list of the kind (only the interface's few components)
// rather than a walk of every object in the scene, which a level of props would make long.

FocusScope* UiSystem::focus_scope() const {
    std::vector<FocusScope*> open = engine_.find_all<FocusScope>();
    std::erase_if(open, [](const FocusScope* s) { return !s->is_active_and_enabled(); });
    const std::vector<FocusScope*> ordered = in_draw_order(std::move(open));
    return ordered.empty() ? nullptr : ordered.back();  // drawn last, so on top
}

std::vector<Graphic*> UiSystem::draw_list() const {
    std::vector<Graphic*> shown = engine_.find_all<Graphic>();
    std::erase_if(shown, [](const Graphic* g) { return !g->visible(); });
    return in_draw_order(std::move(shown));
}

Graphic* UiSystem::hit_test(Vec2 screen) const {
    // Walked backwards below, since what is drawn last lies on top. What draw_list() leaves out
    // cannot be hit.
    const std::vector<Graphic*> list = draw_list();
    for (auto it = list.rbegin(); it != list.rend(); ++it) {
        Graphic* g = *it;
        if (!g->raycast_target) {
            continue;
        }
        const RectTransform* r = g->rect_transform();
        if (r != nullptr && r->contains_screen_point(screen)) {
            return g;
        }
    }
    return nullptr;
}

GameObject* UiSystem::pointer_target_at(Vec2 screen) const {
    // Only the topmost hit counts. From it the search climbs to the nearest object with a live
    // handler, so a press on an icon inside a button reaches the button. When no ancestor handles
    // it the answer is null, and graphics underneath are not tried, which is how a panel shields
    // what it covers.
    Graphic* hit = hit_test(screen);
    for (GameObject* o = hit != nullptr ? &hit->game_object() : nullptr; o != nullptr;
         o = o->parent()) {
        if (has_live_handler(*o)) {
            return o;
        }
    }
    return nullptr;
}

void UiSystem::deliver(GameObject& target, UiEventType type, const PointerEvent& event) {
    // The target was chosen at the press and may have been destroyed or switched off since.
    if (target.is_destroyed() || !target.active_in_hierarchy()) {
        return;
    }
    // The copy holds shared ownership, so a handler may add or remove components, or destroy the
    // object, without upsetting the loop or freeing the component being called.
    const std::vector<std::shared_ptr<Component>> components = target.components();
    for (const auto& c : components) {
        auto* handler = dynamic_cast<PointerHandler*>(c.get());
        if (handler == nullptr || !c->is_active_and_enabled()) {
            continue;
        }
        // Caught for each component, so one that throws does not keep the event from the others.
        try {
            switch (type) {
                case UiEventType::PointerDown:
                    handler->on_pointer_down(event);
                    break;
                case UiEventType::Drag:
                    handler->on_drag(event);
                    break;
                case UiEventType::PointerUp:
                    handler->on_pointer_up(event);
                    break;
            }
        } catch (const std::exception& e) {
            log_error("Error in a pointer handler of " + c->class_info().name() + " on '" +
                      target.name() + "': " + e.what());
        }
    }
}

void UiSystem::emit(UiEventType type, int pointer_id, Vec2 position, Vec2 delta) {
    stream_.push_back(UiEvent{type, pointer_id, position, delta});
}

void UiSystem::pointer_down(int pointer_id, Vec2 position) {
    if (pointers_.count(pointer_id) != 0) {
        // Ended as cancelled, so the old target is not told that the pointer was released over it.
        pointer_up(pointer_id, position, true);  // its lift was lost
    }
    emit(UiEventType::PointerDown, pointer_id, position, Vec2(0.0f));
    Pointer p;
    p.press_position = p.last_position = position;
    GameObject* target = pointer_target_at(position);
    if (target != nullptr) {
        p.target = target->ref();
    }
    // Stored before delivery, so a handler that calls pressed_target() already finds this press.
    // It is stored without a target too, so that its moves and its lift still reach the stream.
    pointers_[pointer_id] = p;
    if (target != nullptr) {
        if (can_take_focus(*target)) {
            focus_.set_focus(target);  // keys carry on from what was clicked
        }
        PointerEvent e{pointer_id, position, Vec2(0.0f), position, false};
        deliver(*target, UiEventType::PointerDown, e);
    }
}

void UiSystem::pointer_move(int pointer_id, Vec2 position) {
    auto it = pointers_.find(pointer_id);
    // A move without a known press, such as one after a cancel, is dropped.
    if (it == pointers_.end()) {
        return;
    }
    const Vec2 delta = position - it->second.last_position;
    it->second.last_position = position;
    emit(UiEventType::Drag, pointer_id, position, delta);
    if (GameObject* target = it->second.target.get()) {
        PointerEvent e{pointer_id, position, delta, it->second.press_position, false};
        deliver(*target, UiEventType::Drag, e);
    }
}

void UiSystem::pointer_up(int pointer_id, Vec2 position, bool cancelled) {
    auto it = pointers_.find(pointer_id);
    if (it == pointers_.end()) {
        return;
    }
    // Copied and erased before anything is delivered, so handlers see the pointer as already up
    // and pressed_target() gives null.
    const Pointer p = it->second;
    pointers_.erase(it);
    emit(UiEventType::PointerUp, pointer_id, position, position - p.last_position);
    if (GameObject* target = p.target.get()) {
        // The elements found by climbing are compared, not the graphics hit, so a press on a
        // button's background released over its icon still counts as over the target.
        const bool over = !cancelled && pointer_target_at(position) == target;
        PointerEvent e{pointer_id, position, position - p.last_position, p.press_position, over};
        deliver(*target, UiEventType::PointerUp, e);
    }
}

GameObject* UiSystem::pressed_target(int pointer_id) const {
    auto it = pointers_.find(pointer_id);
    return it != pointers_.end() ? it->second.target.get() : nullptr;
}

void UiSystem::listen(Component& listener) {
    // Removing it first keeps a component from being listed twice, and clears entries whose
    // component is gone.
    unlisten(listener);
    // Held weakly, so listening does not keep a component alive.
    listeners_.push_back(listener.weak_from_this());
}

void UiSystem::unlisten(Component& listener) {
    std::erase_if(listeners_, [&](const std::weak_ptr<Component>& w) {
        auto c = w.lock();
        return !c || c.get() == &listener;
    });
}

void UiSystem::route_input() {
    Input* input = engine_.system<Input>();
    if (input == nullptr) {
        return;
    }
    for (const Touch& t : input->touches()) {
        switch (t.phase) {
            case TouchPhase::Began:
                pointer_down(t.id, t.position);
                break;
            case TouchPhase::Moved:
                pointer_move(t.id, t.position);
                break;
            case TouchPhase::Ended:
                pointer_up(t.id, t.position);
                break;
            case TouchPhase::Cancelled:
                pointer_up(t.id, t.position, true);
                break;
            case TouchPhase::Stationary:
                break;
        }
    }
    // The hover is worked out again only when the mouse moves, and only for a target that has a
    // Button itself.
    if (input->mouse_delta() != Vec2(0.0f)) {
        // The mouse took over: its hover shows instead of the focus ring.
        GameObject* under = pointer_target_at(input->mouse_position());
        hovered_ = under != nullptr && under->get_component<Button>() != nullptr
                       ? under->ref()
                       : Ref<GameObject>();
        focus_.hide_ring();
    }
    // In this mode the hover above is still kept up, but no kMousePointer events are made.
    if (input->mouse_as_touch()) {
        return;
    }
    const Vec2 at = input->mouse_position();
    if (input->mouse_button_down(0)) {
        pointer_down(kMousePointer, at);
    } else if (input->mouse_button(0) && input->mouse_delta() != Vec2(0.0f)) {
        pointer_move(kMousePointer, at);
    }
    // Tested apart from the press, so a click that begins and ends within one frame gives both
    // events, the press first.
    if (input->mouse_button_up(0)) {
        pointer_up(kMousePointer, at);
    }
}

void UiSystem::before_frame() {
    route_input();
}

void UiSystem::after_update() {
    if (const Input* input = engine_.system<Input>()) {
        // Read after before_frame() has set any focus from a press, so only a change made by
        // frame() below leads to scrolling.
        const GameObject* before = focus_.focused();
        focus_.frame(focus_scope(), *input, engine_.time().unscaled_time());
        // A focus that keys or a pad moved (or a panel's first, as it opens) onto a row
        // scrolled out of view brings that row into view before this frame is drawn. A press
        // of a finger or the mouse does not scroll: what it pressed is in view.
        if (GameObject* now = focus_.focused(); now != nullptr && now != before) {
            for (ScrollArea* area : engine_.find_all<ScrollArea>()) {
                if (area->is_active_and_enabled()) {
                    area->reveal(*now);
                }
            }
        }
    }
    std::vector<UiEvent> events;
    // Taken out before dispatch, so events that listeners cause wait for the next after_update()
    // and do not grow the list being walked.
    events.swap(stream_);
    // Strong references keep the listeners alive through the dispatch, and calls to listen() or
    // unlisten() meanwhile leave this list as it is. One that stops listening midway still gets
    // the rest of these events while it stays enabled.
    std::vector<std::shared_ptr<Component>> listeners;
    for (const auto& w : listeners_) {
        if (auto c = w.lock(); c && !c->is_destroyed()) {
            listeners.push_back(c);
        }
    }
    std::erase_if(listeners_, [](const std::weak_ptr<Component>& w) { return w.expired(); });
    for (const UiEvent& event : events) {
        for (const auto& c : listeners) {
            // Tested again for each event, as an earlier one may have switched the listener off.
            if (!c->is_active_and_enabled()) {
                continue;
            }
            try {
                c->on_ui_event(event);
            } catch (const std::exception& e) {
                log_error("Error in " + c->class_info().name() + ".on_ui_event on '" + c->name() +
                          "': " + e.what());
            }
        }
    }
}

void listen_ui_events(Component& component) {
    // Does nothing when the engine has no UiSystem.
    if (UiSystem* ui = component.engine().system<UiSystem>()) {
        ui->listen(component);
    }
}

}  // namespace kb
