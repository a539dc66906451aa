#pragma once
// A strip across the top of every scene telling the player about their saved progress: that
// it could not be saved and why (while changes wait to be saved), or a one-off message such
// as a restored backup. It also retries the waiting changes every couple of seconds, so they
// reach the file as soon as the disk takes them again.
#include <string>

#include "engine/core/engine_system.h"
#include "engine/core/ref.h"

namespace kb {

class Engine;
class Text;

class SaveNotice : public EngineSystem {
  public:
    static constexpr float kRetrySeconds = 2.0f;

    explicit SaveNotice(Engine& engine) : engine_(engine) {}

    // Shows `text` for `seconds` of real time (whatever the time scale).
    void show_message(std::string text, float seconds = 8.0f);
    // What the strip says now; empty when it is hidden.
    const std::string& text() const { return shown_; }

    void before_frame() override;
    void after_update() override;

  private:
    std::string wanted_text() const;

    Engine& engine_;
    std::string message_;
    float message_left_ = 0.0f;
    float since_retry_ = 0.0f;
    std::string shown_;
    Ref<Text> label_;
};

}  // namespace kb
