#pragma once
// The share button: hands the game's store address to the device's share mechanism as a
// plain-text send intent, with a click unless the "Sound" key silences it.
#include <string>

#include "engine/audio/audio_clip.h"
#include "engine/core/component.h"

namespace kb {

class ShareNetwork : public Component {
    KB_COMPONENT(ShareNetwork)
  public:
    AudioClipPtr Click;
    std::string link;     // the text shared: this game's store page
    std::string subject;  // nothing reads it

    void shareText();
};

}  // namespace kb
