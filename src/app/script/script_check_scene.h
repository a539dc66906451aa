#pragma once
// "ScriptCheck" (build index 100), a small scene for trying automation scripts: a menu
// panel with a Play button (writes the store key "probe"), a result panel with a label
// "resulttext" and a Back button, a Locked button that is not interactable, a Page button,
// an Event button and a volume slider.

namespace kb {

class Engine;

inline constexpr int kScriptCheckSceneIndex = 100;

void register_script_check_scene(Engine& engine);

}  // namespace kb
