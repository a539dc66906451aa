#pragma once
// Routines: a component's member coroutine that waits on game time, as in
//   Routine Blink() { while (true) { light.toggle(); co_await WaitSeconds{0.5f}; } }
// A routine runs at once up to its first wait, then resumes after the every-frame hooks of
// the frame in which its wait ran out. It stops when its object is deactivated or its
// component destroyed.
#include <exception>
#include <utility>
#if __has_include(<coroutine>)
#include <coroutine>
namespace kb::coro {
using std::coroutine_handle;
using std::suspend_always;
using std::suspend_never;
}  // namespace kb::coro
#else
// The browser build's C++ library still has coroutines under their experimental name.
#include <experimental/coroutine>
namespace kb::coro {
using std::experimental::coroutine_handle;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
}  // namespace kb::coro
#endif

namespace kb {

class Routine {
  public:
    struct promise_type {
        float wait_seconds = 0.0f;  // the wait asked for by the last co_await
        bool wait_frame = false;    // true: resume next frame whatever the time
        std::exception_ptr error;

        Routine get_return_object() {
            return Routine(coro::coroutine_handle<promise_type>::from_promise(*this));
        }
        coro::suspend_never initial_suspend() noexcept { return {}; }
        coro::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }
    };
    using Handle = coro::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : handle_(h) {}
    Routine(Routine&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
    Routine& operator=(Routine&& other) noexcept {
        if (this != &other) {
            reset();
            handle_ = std::exchange(other.handle_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() { reset(); }

    Handle release() { return std::exchange(handle_, {}); }
    bool done() const { return !handle_ || handle_.done(); }

  private:
    void reset() {
        if (handle_) {
            handle_.destroy();
            handle_ = {};
        }
    }
    Handle handle_;
};

// Waits the given seconds of scaled game time (time scale 0 holds it).
struct WaitSeconds {
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept {
        h.promise().wait_seconds = seconds;
        h.promise().wait_frame = false;
    }
    void await_resume() const noexcept {}
};

// Waits until the next frame.
struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept {
        h.promise().wait_seconds = 0.0f;
        h.promise().wait_frame = true;
    }
    void await_resume() const noexcept {}
};

}  // namespace kb
