#include "level_play/instant_replay.h"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/input/input.h"
#include "engine/physics/rigid_body.h"
#include "engine/render/mesh_renderer.h"
#include "level_play/replay_camera.h"

namespace kb {

namespace {

void collect_looks(GameObject& object, std::vector<std::pair<Ref<MeshRenderer>, Material>>& looks) {
    for (MeshRenderer* renderer : object.get_components<MeshRenderer>()) {
        looks.emplace_back(ref_to(*renderer), renderer->material);
    }
    for (GameObject* child : object.children()) {
        collect_looks(*child, looks);
    }
}

}  // namespace

bool InstantReplay::skip_pressed(const Engine& engine) {
    const Input* input = engine.system<Input>();
    if (input == nullptr) {
        return false;
    }
    for (const Touch& touch : input->touches()) {
        if (touch.phase == TouchPhase::Began) {
            return true;
        }
    }
    return input->mouse_button_down(0) || !input->keys_down_now().empty() ||
           !input->pad_buttons_down_now().empty();
}

bool InstantReplay::can_play() const {
    const PoseRecorder* recorder = game_object().get_component<PoseRecorder>();
    return recorder != nullptr && recorder->size() > 0;
}

bool InstantReplay::play(GameObject* subject, bool blink, std::function<void()> on_end) {
    const PoseRecorder* recorder = game_object().get_component<PoseRecorder>();
    if (playing_ || recorder == nullptr || recorder->size() == 0) {
        return false;
    }
    take_ = recorder->take();
    step_ = recorder->step_seconds();
    const Transform& t = transform();
    end_ = {t.position(), t.rotation()};
    elapsed_ = 0.0f;
    shown_ = -1;
    playing_ = true;
    started_this_frame_ = true;
    on_end_ = std::move(on_end);
    if (RigidBody* body = game_object().get_component<RigidBody>()) {
        was_held_ = body->is_kinematic();
        body->set_kinematic(true);
    }
    subject_ = subject != nullptr ? subject->ref() : Ref<GameObject>();
    blink_ = blink && subject != nullptr;
    subject_looks_.clear();
    if (blink_) {
        collect_looks(*subject, subject_looks_);
    }
    if (GameObject* camera = replayCamera.get()) {
        if (auto* aim = camera->get_component<ReplayCamera>()) {
            aim->aim(game_object(), subject);
        }
        camera->set_active(true);
    }
    if (banner) {
        banner->set_active(true);
    }
    // The replay has the whole screen: the controls and read-outs make way.
    hidden_.clear();
    for (const Ref<GameObject>& part : drivingScreen) {
        if (GameObject* object = part.get(); object != nullptr && object->active_self()) {
            object->set_active(false);
            hidden_.push_back(part);
        }
    }
    // The object lights from the frame's end on: anything else that takes the object's look
    // at this contact (the hit's own blink) takes its own colours, not the warning.
    lit_ = blink_;
    return true;
}

void InstantReplay::update() {
    if (!playing_) {
        return;
    }
    // The tap that started the replay (the panel's button) does not also skip it.
    if (!started_this_frame_ && skip_pressed(engine())) {
        Skip();
        return;
    }
    started_this_frame_ = false;
    elapsed_ += engine().time().delta_time();
    const float length = step_ * static_cast<float>(take_.size());
    if (elapsed_ >= length) {
        // A contact's replay stays on the moment of the contact until the failure panel
        // opens, so the driving screen does not flash up in between.
        if (!blink_ || elapsed_ >= std::max(length, kHoldUntil)) {
            end();
            return;
        }
        shown_ = static_cast<int>(take_.size()) - 1;
        show(end_);
        lit_ = std::fmod(elapsed_, kBlinkSeconds) < kBlinkSeconds * 0.5f;
        return;
    }
    // Each recorded step is shown for the game time it took: normal speed.
    const auto at = std::min(take_.size() - 1, static_cast<std::size_t>(elapsed_ / step_));
    shown_ = static_cast<int>(at);
    show(take_[at]);
    lit_ = blink_ && std::fmod(elapsed_, kBlinkSeconds) < kBlinkSeconds * 0.5f;
}

void InstantReplay::late_update() {
    // After the frame's routines, so that no other blink of the object shows through.
    if (playing_ && blink_) {
        show_subject(lit_);
    }
}

void InstantReplay::fixed_update() {
    if (!playing_ && settling_steps_ > 0) {
        --settling_steps_;
    }
}

void InstantReplay::Skip() {
    if (playing_) {
        end();
    }
}

void InstantReplay::show(const CarPose& pose) {
    Transform& t = transform();
    t.set_position(pose.position);
    t.set_rotation(pose.rotation);
}

void InstantReplay::show_subject(bool lit) {
    for (const auto& [renderer, own] : subject_looks_) {
        if (MeshRenderer* r = renderer.get()) {
            r->material = lit ? warning : own;
        }
    }
}

void InstantReplay::end() {
    playing_ = false;
    show(end_);
    // Put back into the contact it ended in, the car starts touching again: not a new touch.
    settling_steps_ = 2;
    if (RigidBody* body = game_object().get_component<RigidBody>()) {
        if (!was_held_) {
            // The car was standing free (on the completion panel): it stands free again.
            body->set_velocity(Vec3(0.0f));
            body->set_angular_velocity(Vec3(0.0f));
            body->set_kinematic(false);
        }
    }
    show_subject(false);
    subject_looks_.clear();
    lit_ = false;
    for (const Ref<GameObject>& part : hidden_) {
        if (GameObject* object = part.get()) {
            object->set_active(true);
        }
    }
    hidden_.clear();
    if (GameObject* camera = replayCamera.get()) {
        camera->set_active(false);
    }
    if (banner) {
        banner->set_active(false);
    }
    if (auto done = std::move(on_end_)) {
        on_end_ = {};
        done();
    }
}

KB_REGISTER_COMPONENT(InstantReplay) {
    c.op("Skip", &InstantReplay::Skip)
        .field("replayCamera", &InstantReplay::replayCamera)
        .field("banner", &InstantReplay::banner);
}

}  // namespace kb
