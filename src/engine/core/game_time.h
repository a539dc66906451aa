#pragma once
// Game time: the frame's time, the fixed physics step with its accumulator, the time scale
// and the frame count. Scaled time is what delayed calls, routines and physics count.

namespace kb {

class GameTime {
  public:
    static constexpr float kFixedDelta = 0.02f;
    // Catch-up cap: after a long stall the world runs at most this many steps in one frame
    // (0.24 s of game time), so that a stall costs a bounded amount of work rather than
    // freezing the game; frames of a machine down to about 4 a second are caught up in full,
    // each step of the same fixed length, so the physics stays as stable as at 60.
    static constexpr int kMaxStepsPerFrame = 12;

    // The time scale the game runs at: 0 while the clock is held, else the game's own.
    float time_scale() const { return held_ ? 0.0f : time_scale_; }
    // The game's own time scale; while the clock is held it takes effect once it is let go.
    void set_time_scale(float scale) { time_scale_ = scale < 0.0f ? 0.0f : scale; }

    // Holds the game's clock at a time scale of 0 whatever the game sets (a phone held the
    // wrong way up, where the player cannot see the game); letting go gives back the game's
    // own time scale, including a change it made meanwhile (a pause stays a pause).
    void set_held(bool held) { held_ = held; }
    bool held() const { return held_; }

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
    bool held_ = false;
    float delta_ = 0.0f;
    float unscaled_delta_ = 0.0f;
    double time_ = 0.0;
    double unscaled_time_ = 0.0;
    double accumulator_ = 0.0;
    long frame_count_ = 0;
    bool in_fixed_step_ = false;
};

}  // namespace kb
