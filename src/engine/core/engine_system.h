#pragma once
// A platform service that takes part in the frame: input, physics, user interface, audio,
// drawing. Systems run in the order they were added, each at its point of the frame.

namespace kb {

class GameObject;

class EngineSystem {
  public:
    virtual ~EngineSystem() = default;
    // Start of the frame, before any hook (input backends read their devices here).
    virtual void before_frame() {}
    // One fixed physics step of `dt` seconds, after the components' fixed_update hooks;
    // trigger and collision hooks are raised from here.
    virtual void physics_step(float /*dt*/) {}
    // After the every-frame and after-frame hooks: user-interface events are delivered.
    virtual void after_update() {}
    // End of the frame: draw and play.
    virtual void render() {}
    // The open scene's objects are about to be destroyed for another scene.
    virtual void on_scene_unload() {}
    // An object is about to be destroyed (its components are still there).
    virtual void on_object_destroyed(GameObject& /*object*/) {}
};

}  // namespace kb
