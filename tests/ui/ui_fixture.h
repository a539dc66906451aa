/*
 * Queues touches and mouse input on a real engine and lets tests read back what the UI delivered.
 * A test builds elements on the shared canvas, pushes input, calls frame() so the engine handles
 * it, then checks the vectors in Controls. Those vectors keep growing until a test clears them, so
 * their order and length both carry meaning.
 */
#pragma once
// A headless engine with the platform services and a canvas, and a driving-controls stand-in
// whose operations and pointer handlers record what reached them.
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/input/input.h"
#include "engine/services.h"
#include "engine/ui/ui_builders.h"
#include "engine/ui/ui_event.h"
#include "engine/ui/ui_system.h"

namespace kb::test {

class Controls : public Component {
    KB_COMPONENT(Controls)
  public:
    // Tests bind this and the other operations by their name as a string, so a changed spelling
    // must be changed there too.
    void ToogleAccelerate(bool on) { accelerate = on; }
    void Retry() { calls.push_back("Retry"); }
    void SelectLevel(int level) { calls.push_back("SelectLevel " + std::to_string(level)); }
    void Volume(float v) { volumes.push_back(v); }
    void VolumeController() { calls.push_back("VolumeController"); }
    void PressEvent(const PointerEvent& e) { wheel.push_back(note("down", e)); }
    void DragEvent(const PointerEvent& e) { wheel.push_back(note("drag", e)); }
    void ReleaseEvent(const PointerEvent& e) { wheel.push_back(note("up", e)); }
    // Filled only after a test passes this component to listen().
    void on_ui_event(const UiEvent& e) override { stream.push_back(e); }

    bool accelerate = false;
    std::vector<std::string> calls;
    std::vector<float> volumes;
    std::vector<std::string> wheel;
    std::vector<UiEvent> stream;

  private:
    // Coordinates are cut to whole numbers, so 320.9 is noted as 320.
    static std::string note(const char* what, const PointerEvent& e) {
        return std::string(what) + " " + std::to_string(e.pointer_id) + " " +
               std::to_string(static_cast<int>(e.position.x)) + "," +
               std::to_string(static_cast<int>(e.position.y));
    }
};

class UiFixture : public ::testing::Test {
  protected:
    UiFixture() {
        // Comes first, because input() and ui() dereference these systems unchecked.
        install_services(engine, ServiceOptions{true, false, {}, false});
        controls = &engine.create_object("Controls").add_component<Controls>();
        canvas = &make_canvas(engine, "Canvas");
    }
    Input& input() { return *engine.system<Input>(); }
    UiSystem& ui() { return *engine.system<UiSystem>(); }
    void frame() { engine.step(1.0f / 60.0f); }
    // A tap of finger `id`: down, one frame, up, one frame.
    void tap(Vec2 at, int id = 0) {
        // Separate frames let the press be handled before the release arrives.
        input().push_touch_down(id, at);
        frame();
        input().push_touch_up(id, at);
        frame();
    }

    Engine engine;
    Controls* controls = nullptr;
    GameObject* canvas = nullptr;
};

}  // namespace kb::test
