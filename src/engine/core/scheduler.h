#pragma once
// Delayed calls of a component's named operations and waiting routines, both counted in
// scaled game time. Calls are run in the order they fall due (ties in the order they were
// asked for); asking twice schedules twice. A call whose component has been destroyed is
// dropped; a disabled component or an inactive object still receives its calls.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/class_info.h"
#include "engine/core/routine.h"

namespace kb {

class Component;

class Scheduler {
  public:
    ~Scheduler();

    void add_call(Component& target, const std::string& op, const OpArg& arg, double due,
                  float repeat_interval);
    void cancel_calls(const Component& target);
    void cancel_calls(const Component& target, const std::string& op);
    bool has_call(const Component& target, const std::string& op) const;
    bool has_any_call(const Component& target) const;
    // Runs every call due at `now` (in due order). Calls asked for while running wait for the
    // next frame even when already due.
    void run_due_calls(double now);

    void add_routine(Component& owner, Routine routine, double now, long frame);
    void stop_routines(const Component& owner);
    // Resumes routines whose wait has run out (never in the frame that started the wait).
    void resume_routines(double now, long frame);
    std::size_t routine_count() const { return routines_.size(); }

    void clear();

  private:
    struct Call {
        std::weak_ptr<Component> target;
        const Component* key;
        std::string op;
        OpArg arg;
        double due;
        float interval;  // > 0: repeats at this interval
        unsigned long sequence;
        bool cancelled = false;
    };
    struct Waiting {
        std::weak_ptr<Component> owner;
        const Component* key;
        Routine::Handle handle;
        double due;
        long frame;  // frame in which it last suspended
        bool stopped = false;
    };
    void insert(Call call);
    // Schedules the routine's next wake from the wait it asked for, or ends it; false when
    // it has finished.
    bool settle(Waiting& w, double now, long frame);

    std::vector<Call> calls_;  // kept sorted by (due, sequence)
    std::vector<Waiting> routines_;
    unsigned long next_sequence_ = 0;
    bool resuming_ = false;
    void* running_ = nullptr;  // the frame of the routine being resumed
};

}  // namespace kb
