#pragma once
// The instant replay on the player's car: it plays the pose recorder's take of the last 2 s
// back at normal speed, from the replay camera, then puts the car back where it ended. The
// hazard sensor starts it at a barrier contact (the touched object blinks meanwhile); the
// completion panel's "Replay" button starts it for the way into the bay. A tap, a key or a
// pad button skips to the end. While it plays the car is held still, and what the car's
// colliders touch on the replayed way is no new contact.
#include <cstddef>
#include <functional>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "level_play/pose_recorder.h"

namespace kb {

class MeshRenderer;

class InstantReplay : public Component {
    KB_COMPONENT(InstantReplay)
  public:
    static constexpr float kBlinkSeconds = 0.25f;  // one blink of the object: shown, then hidden

    Ref<GameObject> replayCamera;  // an inactive camera with a ReplayCamera; on while it plays
    Ref<GameObject> banner;        // "Replay – tap to skip", shown while it plays

    void update() override;
    void fixed_update() override;

    // Starts the replay of the recorded take, framing `subject` (blinking when `blink`);
    // `on_end` runs once it is over, played out or skipped. False (and nothing starts) when
    // nothing was recorded or a replay is already playing.
    bool play(GameObject* subject, bool blink, std::function<void()> on_end = {});
    // Ends the replay at once, the car back where it ended.
    void Skip();

    bool playing() const { return playing_; }
    // Whether there is a take to play.
    bool can_play() const;
    // Whether a contact now comes of the replay's own moving of the car: while it plays,
    // and in the physics steps just after it put the car back where it ended.
    bool moving_car() const { return playing_ || settling_steps_ > 0; }
    // The take being played, oldest first, and which of its poses the car shows (-1 before
    // the first).
    const std::vector<CarPose>& poses() const { return take_; }
    int shown() const { return shown_; }
    // Where the car stood when the replay started: it ends there.
    const CarPose& end_pose() const { return end_; }
    // Whether a tap or key went down this frame (what skips the replay).
    static bool skip_pressed(const Engine& engine);

  private:
    void show(const CarPose& pose);
    void end();
    void show_subject(bool shown);

    std::vector<CarPose> take_;
    CarPose end_;
    float step_ = 0.02f;
    float elapsed_ = 0.0f;
    int shown_ = -1;
    int settling_steps_ = 0;
    bool playing_ = false;
    bool was_held_ = false;
    bool blink_ = false;
    bool started_this_frame_ = false;
    Ref<GameObject> subject_;
    std::vector<std::pair<Ref<MeshRenderer>, bool>> subject_looks_;  // and whether each was on
    std::function<void()> on_end_;
};

}  // namespace kb
