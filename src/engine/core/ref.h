#pragma once
// Ref<T>: a non-owning reference to a scene object or a component. It tests as absent once
// its target has been destroyed (or is waiting to be), and never dangles.
#include <memory>

#include "engine/core/assert.h"

namespace kb {

template <class T>
class Ref {
  public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    explicit Ref(const std::shared_ptr<T>& p) : ptr_(p) {}
    template <class U>
    Ref(const Ref<U>& other) : ptr_(other.weak()) {}

    T* get() const {
        T* p = ptr_.lock().get();
        return (p != nullptr && !p->is_destroyed()) ? p : nullptr;
    }
    explicit operator bool() const { return get() != nullptr; }
    // Reaching through a reference assumes its target is still there: test it first.
    T* operator->() const {
        T* p = get();
        KB_ASSERT_MSG(p != nullptr, "reached through a Ref whose target is gone or going");
        return p;
    }
    T& operator*() const {
        T* p = get();
        KB_ASSERT_MSG(p != nullptr, "reached through a Ref whose target is gone or going");
        return *p;
    }
    void reset() { ptr_.reset(); }
    const std::weak_ptr<T>& weak() const { return ptr_; }

    // Two references are equal when they name the same target, or are both absent.
    template <class U>
    bool operator==(const Ref<U>& other) const {
        return get() == other.get();
    }
    bool operator==(std::nullptr_t) const { return get() == nullptr; }

  private:
    std::weak_ptr<T> ptr_;
};

}  // namespace kb
