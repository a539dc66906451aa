/*
 * Keeps two lists, driven by the time and frame number passed in: delayed calls sorted by due
 * time, and suspended coroutines with their next wake time. An entry refers to its component
 * through a weak_ptr, so waiting work does not keep the component alive; the plain pointer beside
 * it identifies the component when work is cancelled. Operations and routines run from here may
 * add or cancel entries, so both loops are built to survive changes to their own list. Routine
 * frames are owned here once added.
 */
#include "engine/core/scheduler.h"

#include <algorithm>
#include <cmath>

#include "engine/core/assert.h"
#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"

namespace kb {

// Routines are held by bare handles that free nothing themselves, so their frames have to be
// destroyed explicitly.
Scheduler::~Scheduler() {
    clear();
}

void Scheduler::insert(Call call) {
    // NaN compares false with everything, which would break the ordering the binary search relies
    // on.
    KB_ASSERT_MSG(!std::isnan(call.due), "a delayed call falls due at no time");
    auto at =
        std::upper_bound(calls_.begin(), calls_.end(), call, [](const Call& a, const Call& b) {
            return a.due != b.due ? a.due < b.due : a.sequence < b.sequence;
        });
    calls_.insert(at, std::move(call));
}

void Scheduler::add_call(Component& target, const std::string& op, const OpArg& arg, double due,
                         float repeat_interval) {
    // The call finds its component again through the object's hold on it.
    KB_ASSERT_MSG(!target.weak_from_this().expired(),
                  "a delayed call for a component no object holds");
    insert(Call{target.weak_from_this(), &target, op, arg, due, repeat_interval, next_sequence_++});
}

// Matches by address alone, so it needs no lock on the component.
void Scheduler::cancel_calls(const Component& target) {
    for (Call& c : calls_) {
        if (c.key == &target) {
            c.cancelled = true;
        }
    }
    std::erase_if(calls_, [](const Call& c) { return c.cancelled; });
}

void Scheduler::cancel_calls(const Component& target, const std::string& op) {
    for (Call& c : calls_) {
        if (c.key == &target && c.op == op) {
            c.cancelled = true;
        }
    }
    std::erase_if(calls_, [](const Call& c) { return c.cancelled; });
}

bool Scheduler::has_call(const Component& target, const std::string& op) const {
    return std::any_of(calls_.begin(), calls_.end(), [&](const Call& c) {
        return c.key == &target && c.op == op && !c.cancelled;
    });
}

bool Scheduler::has_any_call(const Component& target) const {
    return std::any_of(calls_.begin(), calls_.end(),
                       [&](const Call& c) { return c.key == &target && !c.cancelled; });
}

void Scheduler::run_due_calls(double now) {
    // Calls added during this run get this number or a higher one and are passed over, so an
    // operation that schedules itself with no delay cannot loop here forever.
    const unsigned long last_sequence = next_sequence_;
    while (!calls_.empty()) {
        auto it = std::find_if(calls_.begin(), calls_.end(),
                               [&](const Call& c) { return c.sequence < last_sequence; });
        // The list is sorted, so the first older call is also the earliest of them: if it is not
        // due, no other older one is.
        if (it == calls_.end() || it->due > now) {
            break;
        }
        // Taken out before it runs, because the operation may add or cancel calls and so
        // invalidate the iterator.
        Call call = std::move(*it);
        calls_.erase(it);
        std::shared_ptr<Component> target = call.target.lock();
        if (!target || target->is_destroyed()) {
            continue;  // its component is gone: the call goes with it
        }
        // Queued again before the operation runs, so that the operation can cancel its own
        // repetition. The next time counts from the due time, not from now: due 2.0 with interval
        // 0.5, run at 2.7, gives 2.5, which is already past but waits for the next run.
        if (call.interval > 0.0f) {
            Call again = call;
            again.due += call.interval;
            again.sequence = next_sequence_++;
            insert(std::move(again));
        }
        target->call_guarded(call.op, call.arg, "delayed call");
    }
}

void Scheduler::add_routine(Component& owner, Routine routine, double now, long frame) {
    Routine::Handle h = routine.release();
    if (!h) {
        return;
    }
    // The routine finds its component again through the object's hold on it.
    KB_ASSERT_MSG(!owner.weak_from_this().expired(), "a routine for a component no object holds");
    Waiting w{owner.weak_from_this(), &owner, h, 0.0, frame};
    // A routine that has already finished is ended by settle and not stored.
    if (settle(w, now, frame)) {
        routines_.push_back(w);
    }
}

bool Scheduler::settle(Waiting& w, double now, long frame) {
    if (w.handle.done()) {
        if (w.handle.promise().error) {
            try {
                std::rethrow_exception(w.handle.promise().error);
            } catch (const std::exception& e) {
                log_error("Routine of " + w.key->class_info().name() + " failed: " + e.what());
            } catch (...) {
                log_error("Routine of " + w.key->class_info().name() + " failed");
            }
        }
        w.handle.destroy();
        return false;
    }
    const auto& p = w.handle.promise();
    // At time 10.0 a wait of 0.5 seconds gives 10.5. A frame wait gives 10.0, so only the frame
    // number holds it back.
    w.due = p.wait_frame ? now : now + p.wait_seconds;
    w.frame = frame;
    return true;
}

void Scheduler::stop_routines(const Component& owner) {
    for (Waiting& w : routines_) {
        if (w.key == &owner && !w.stopped) {
            w.stopped = true;
            // A routine stopping itself is still running: it goes once it has suspended.
            if (w.handle.address() != running_) {
                w.handle.destroy();
            }
        }
    }
    // While routines resume, the loop there counts by position, so erasing is left to its end.
    if (!resuming_) {
        std::erase_if(routines_, [](const Waiting& w) { return w.stopped; });
    }
}

void Scheduler::resume_routines(double now, long frame) {
    KB_ASSERT_MSG(!resuming_, "routines resumed from inside a routine");
    resuming_ = true;
    // Routines started while resuming are appended and wait for a later frame.
    const std::size_t count = routines_.size();
    for (std::size_t i = 0; i < count; ++i) {
        if (routines_[i].stopped || routines_[i].due > now || routines_[i].frame >= frame) {
            continue;
        }
        // This shared hold keeps the component alive until its routine has suspended again.
        std::shared_ptr<Component> owner = routines_[i].owner.lock();
        if (!owner || owner->is_destroyed()) {
            routines_[i].stopped = true;
            routines_[i].handle.destroy();
            continue;
        }
        // Copied out, since the routine may start others and the growing vector would move its
        // entries.
        Routine::Handle h = routines_[i].handle;
        running_ = h.address();
        h.resume();
        running_ = nullptr;
        // The routine may have stopped itself (or others) while it ran; stopping itself left
        // it to be ended here, at the wait it has reached.
        if (routines_[i].stopped) {
            h.destroy();
            continue;
        }
        if (!settle(routines_[i], now, frame)) {
            // settle has destroyed the frame; the mark keeps stop_routines from destroying it a
            // second time.
            routines_[i].stopped = true;
        }
    }
    resuming_ = false;
    std::erase_if(routines_, [](const Waiting& w) { return w.stopped; });
}

void Scheduler::clear() {
    KB_ASSERT_MSG(!resuming_, "the scheduler emptied while its routines resume");
    calls_.clear();
    for (Waiting& w : routines_) {
        if (!w.stopped) {
            w.handle.destroy();
        }
    }
    routines_.clear();
}

}  // namespace kb
