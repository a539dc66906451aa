#pragma once
// The level editor's scene: the board, the palette and the editing buttons.

namespace kb {

class Engine;

inline constexpr int kEditorSceneIndex = 4;

void build_editor_scene(Engine& engine);

}  // namespace kb
