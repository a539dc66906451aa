#pragma once
// Routes the pointer events an element receives to handlers of other components: the
// pointer-down, drag and pointer-up entries of a steering wheel graphic, for instance.
// Entries of one kind run in the order they were added; an entry whose component has been
// destroyed does nothing.
#include <functional>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/ui/pointer_handler.h"

namespace kb {

class EventTrigger : public Component, public PointerHandler {
    KB_COMPONENT(EventTrigger)
  public:
    using Handler = std::function<void(const PointerEvent&)>;

    void add(UiEventType type, Handler handler);
    // `trigger.add(UiEventType::PointerDown, wheel, &SteeringWheel::PressEvent)`.
    template <class T>
    void add(UiEventType type, T& target, void (T::*method)(const PointerEvent&)) {
        Ref<Component> ref(target.shared_from_this());
        add(type, [ref, method](const PointerEvent& e) {
            if (Component* c = ref.get()) {
                (static_cast<T*>(c)->*method)(e);
            }
        });
    }
    std::size_t entry_count() const { return entries_.size(); }

    void on_pointer_down(const PointerEvent& event) override {
        run(UiEventType::PointerDown, event);
    }
    void on_drag(const PointerEvent& event) override { run(UiEventType::Drag, event); }
    void on_pointer_up(const PointerEvent& event) override { run(UiEventType::PointerUp, event); }

  private:
    void run(UiEventType type, const PointerEvent& event);
    struct Entry {
        UiEventType type;
        Handler handler;
    };
    std::vector<Entry> entries_;
};

}  // namespace kb
