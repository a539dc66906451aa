#pragma once
// The menu scene's panels, each bound to the menu component's operations and filling in the
// fields that name its objects.
namespace kb {

// The menu music's level as the splash starts it, where the settings slider starts each visit.
inline constexpr float kMenuMusicVolume = 0.6f;

class GameObject;
class MainMenu;
class SceneLink;
class ShareNetwork;

void build_main_panel(GameObject& canvas, MainMenu& menu, ShareNetwork& share, SceneLink& yard,
                      SceneLink& editor);
void build_settings_panel(GameObject& canvas, MainMenu& menu);
void build_exit_panel(GameObject& canvas, MainMenu& menu);
void build_showroom_panel(GameObject& canvas, MainMenu& menu);
void build_level_list_panel(GameObject& canvas, MainMenu& menu);

}  // namespace kb
