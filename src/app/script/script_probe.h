#pragma once
// The component of the script check scene: a tiny menu whose buttons write to the store,
// switch panels, set a label, play a click, open a page and send an event, so that every
// kind of script check has something real to look at.
#include "engine/core/component.h"

namespace kb {

class AudioSource;
class GameObject;
class Text;

class ScriptProbe : public Component {
    KB_COMPONENT(ScriptProbe)
  public:
    GameObject* MenuPanel = nullptr;
    GameObject* ResultPanel = nullptr;
    Text* resulttext = nullptr;
    AudioSource* click = nullptr;
    float volume = 1.0f;
    static int presses;

    // Counts a press in the store key "probe", opens the result panel and shows the count.
    void Play();
    // Back to the menu panel.
    void Back();
    void OpenPage();
    void SendEvent(int value);
    void Volume(float value);
};

}  // namespace kb
