#pragma once
// Game time: the frame's time, the fixed physics step with its accumulator, the time scale
// and the frame count. Scaled time is what delayed calls, routines and physics count.

namespace kb {

class GameTime {
  public:
    static constexpr float kFixedDelta = 0.02f;
    // Catch-up cap: after a long stall the world runs at most this many steps in one frame,
    // so a slow machine slows the game down rather than freezing it.
    static constexpr int kMaxStepsPerFrame = 8;

    float time_scale() const { return time_scale_; }
    void set_time_scale(float scale) { time_scale_ = scale < 0.0f ? 0.0f : scale; }

    // Scaled frame time; inside a physics step it is the fixed step instead.
    float delta_time() const { return in_fixed_step_ ? kFixedDelta : delta_; }
    float unscaled_delta_time() const { return unscaled_delta_; }
    float fixed_delta_time() const { return kFixedDelta; }
    // Scaled seconds since the engine started (advances at the start of each frame).
    double time() const { return time_; }
    double unscaled_time() const { return unscaled_time_; }
    // Frames begun since the engine started.
    long frame_count() const { return frame_count_; }
    bool in_fixed_step() const { return in_fixed_step_; }

    // Engine side: begins a frame of `unscaled_dt` seconds and returns the number of
    // physics steps it owes.
    int begin_frame(float unscaled_dt);
    void set_in_fixed_step(bool in_step) { in_fixed_step_ = in_step; }

  private:
    float time_scale_ = 1.0f;
    float delta_ = 0.0f;
    float unscaled_delta_ = 0.0f;
    double time_ = 0.0;
    double unscaled_time_ = 0.0;
    double accumulator_ = 0.0;
    long frame_count_ = 0;
    bool in_fixed_step_ = false;
};

}  // namespace kb
