#pragma once
// Keeps a window's frame rate by drawing the 3D view at a lower resolution while frames take
// their whole slot, and at a higher one again once there is room to spare. It watches how
// much of each frame's slot the frame used (the rest is slept away by the frame limiter),
// smoothed over several frames, and moves in small steps with a pause between them, so that
// the picture does not pump.
namespace kb {

class ResolutionGovernor {
  public:
    // Scales the 3D view between `lowest` and `highest` of the window's resolution, starting
    // at `highest`.
    ResolutionGovernor(float lowest, float highest);

    // After each frame: the share of its slot the frame used (1 or more: no time to spare).
    // Returns the scale for the next frames.
    float frame_done(float busy);
    float scale() const { return scale_; }

  private:
    float lowest_;
    float highest_;
    float scale_;
    float busy_ = 0.0f;  // smoothed
    int frames_since_change_ = 0;
};

}  // namespace kb
