#pragma once
// The instant replay on the player's car: it plays the pose recorder's take of the last 2 s
// back at normal speed, from the replay camera, then puts the car back where it ended. The
// hazard sensor starts it at a barrier contact (the touched object blinks meanwhile); the
// completion panel's "Replay" button starts it for the way into the bay. A tap, a key or a
// pad button skips to the end. While it plays the car is held still, and what the car's
// colliders touch on the replayed way is no new contact. The driving screen (its controls
// and read-outs) makes way for the replay and comes back as it was when the replay ends;
// the touched object flashes in a bright warning colour, the whole of it.
#include <cstddef>
#include <functional>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/render/material.h"
#include "level_play/pose_recorder.h"

namespace kb {

class MeshRenderer;

class InstantReplay : public Component {
    KB_COMPONENT(InstantReplay)
  public:
    // One blink of the object: lit in the warning colour, then in its own.
    static constexpr float kBlinkSeconds = 0.5f;
    // A contact's replay stays on its last moment at most until this long after it began:
    // past the failure, which comes 2 s after the contact, however short the take.
    static constexpr float kHoldUntil = 2.5f;

    Ref<GameObject> replayCamera;  // an inactive camera with a ReplayCamera; on while it plays
    Ref<GameObject> banner;        // "Replay – tap to skip", shown while it plays
    // The driving screen's controls and read-outs: hidden while it plays, each shown again
    // after it if it was shown before.
    std::vector<Ref<GameObject>> drivingScreen;
    // The object's look while lit: a strong red glow that reads on any colour, in sun or
    // shade.
    Material warning = [] {
        Material m = Material::colored({1.0f, 0.12f, 0.08f, 1.0f});
        m.emission = {0.75f, 0.05f, 0.02f};
        m.specular = 0.0f;
        return m;
    }();

    void update() override;
    void late_update() override;
    void fixed_update() override;

    // Starts the replay of the recorded take, framing `subject`. When `blink` (the replay of
    // a contact) the object blinks, and once played out the replay stays on the moment of
    // the contact until it is skipped (the failure does so as its panel opens), at most
    // until kHoldUntil. `on_end` runs once it is over, played out or skipped. False (and nothing
    // starts) when nothing was recorded or a replay is already playing.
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
    // Whether the touched object shows lit in the warning colour at this moment.
    bool lit() const { return playing_ && blink_ && lit_; }
    // Whether a tap or key went down this frame (what skips the replay).
    static bool skip_pressed(const Engine& engine);

  private:
    void show(const CarPose& pose);
    void end();
    void show_subject(bool lit);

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
    bool lit_ = false;
    Ref<GameObject> subject_;
    std::vector<std::pair<Ref<MeshRenderer>, Material>> subject_looks_;  // and each one's own
    std::vector<Ref<GameObject>> hidden_;  // what of the driving screen it hid
    std::function<void()> on_end_;
};

}  // namespace kb
