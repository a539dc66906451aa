#pragma once
// Hands what the window's devices did in a frame to the game's input model: the mouse as
// touch 0, real touches, keys, game pads and the accelerometer, and the loss of focus.
#include <cstdint>
#include <map>
#include <set>
#include <vector>

#include "engine/window/input_events.h"

namespace kb {

class Input;

class DeviceInput {
  public:
    explicit DeviceInput(Input& input) : input_(input) {}
    void feed(const FrameEvents& events);

  private:
    int touch_id(std::int64_t finger);

    Input& input_;
    std::map<std::int64_t, int> fingers_;  // the device's finger ids -> small touch ids
    // Fingers lifted last frame: their ids are free again only now, so that a touch that
    // ends and one that begins in the same frame never share an id.
    std::vector<std::int64_t> lifted_;
    std::set<int> pads_;
};

}  // namespace kb
