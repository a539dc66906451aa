#pragma once
// Deliveries of ad-network events, each due at a time of the real-time (unscaled) clock, so
// that ads load and play on while the game is paused. A network posts them from inside the
// calls that cause them and runs the due ones at the start of a later frame, on the main
// thread. A delivery tied to an owner is dropped once that owner has gone.
#include <functional>
#include <memory>
#include <vector>

namespace kb {

class AdEventQueue {
  public:
    void post(double due, std::function<void()> delivery);
    // Dropped if `owner` has been released by the time it falls due.
    void post(double due, std::weak_ptr<const void> owner, std::function<void()> delivery);
    // Runs, in due order (ties in the order posted), every delivery due at `now` that was
    // posted before this call; those posted while it runs wait for the next one. A delivery
    // that throws is logged as an error and the rest still run.
    void run_due(double now);
    std::size_t size() const { return pending_.size(); }
    void clear() { pending_.clear(); }

  private:
    struct Pending {
        double due;
        unsigned long sequence;
        bool owned;
        std::weak_ptr<const void> owner;
        std::function<void()> delivery;
    };
    std::vector<Pending> pending_;
    unsigned long next_sequence_ = 0;
};

}  // namespace kb
