#pragma once
// The controls screen, opened from the pause panel and the menu's settings panel: one row
// per driving action with its keys and pad inputs. "Key" (or "Pad") on a row waits for the
// next key (or pad button, trigger or stick direction) and binds it to that action; one that
// another action already has is refused, and the message says what it does already. Keys are
// bound by their place on the keyboard and shown with the names of the player's layout; pad
// inputs by the names a player reads ("Right trigger"). "Clear"
// empties a row, "Defaults" restores the game's own bindings, and every change is saved to
// the settings file at once. Escape (or the pad's B) stops waiting, or else closes the screen.
#include <array>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/input/control_bindings.h"

namespace kb {

class Engine;
class Text;

class BindingsScreen : public Component {
    KB_COMPONENT(BindingsScreen)
  public:
    Ref<GameObject> panel;
    Ref<Text> message;
    std::array<Ref<Text>, kDriveActionCount> rows;

    void Open();
    void Close();
    // A Key or Pad button was pressed and the next key or pad input is taken as the binding.
    bool waiting() const { return waiting_ != Waiting::Nothing; }
    // By the action's row, 0 for the first (accelerate).
    void BindKey(int row);
    void BindPad(int row);
    void ClearAction(int row);
    void Defaults();

    void update() override;
    void on_destroy() override;

  private:
    enum class Waiting { Nothing, Key, Pad };
    void wait_for(Waiting what, int row);
    void take_key(Scancode key);
    void take_pad(const std::string& input);
    void refuse(const std::string& input, DriveAction owner);
    void changed(const std::string& done);
    void show();
    void set_open(bool open);

    Waiting waiting_ = Waiting::Nothing;
    DriveAction action_ = DriveAction::Accelerate;
    std::vector<std::string> axes_pressed_;  // pad axes already past their point
    bool close_next_frame_ = false;
};

// The screen on a canvas of its own, above the scene's panels, closed.
BindingsScreen& build_bindings_screen(Engine& engine);

}  // namespace kb
