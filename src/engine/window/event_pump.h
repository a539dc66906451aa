#pragma once
// Reads the window's events once per frame into FrameEvents: device input as plain values,
// and the window's own requests (close, resize, full screen). Opens game controllers as they
// are plugged in and the accelerometer where there is one. This header uses no SDL types.
#include <memory>

#include "engine/window/input_events.h"
#include "engine/window/window.h"

namespace kb {

class EventPump {
  public:
    explicit EventPump(const Window& window);
    EventPump(const EventPump&) = delete;
    EventPump& operator=(const EventPump&) = delete;
    ~EventPump();

    // Everything that happened since the last call.
    FrameEvents poll();
    // As poll(), but first waits up to `timeout_ms` for something to happen (for a
    // minimised window, so that it costs next to nothing).
    FrameEvents wait(int timeout_ms);

    bool has_accelerometer() const;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace kb
