#include "scenes/menu_scene.h"

#include "editor/own_levels_page.h"
#include "engine/audio/audio_source.h"
#include "engine/core/engine.h"
#include "engine/ui/slider.h"
#include "engine/ui/ui_builders.h"
#include "front_end/main_menu.h"
#include "front_end/menu_back_key.h"
#include "front_end/scene_link.h"
#include "front_end/share_network.h"
#include "scenes/ads_manager_object.h"
#include "screens/menu_panels.h"
#include "world/car_models.h"
#include "world/showroom_stage.h"

namespace kb {

namespace {

constexpr const char* kStorePage = "https://store.example/apps/kerbside";

void set_pages(MainMenu& menu) {
    menu.moreGamesUrl = "https://store.example/developer/kerbside-games";
    menu.rateUsUrl = kStorePage;
    menu.privacyUrl = "https://store.example/privacy/kerbside";
    menu.dravikGameUrl = "https://store.example/apps/dravik";
    menu.mollenGameUrl = "https://store.example/apps/mollen";
    menu.sorvaneUrl = "https://store.example/apps/sorvane";
}

// The slider sets the volume of the menu music that plays on from the splash. Every visit of
// the menu starts from the scene's values: the slider where the scene puts it and the music at
// that volume (the slider is not remembered; the player's stored music gain sits over it).
// Opened without the music (a test), it sets a quiet stand-in.
void wire_volume(Engine& engine, MainMenu& menu, GameObject& root) {
    AudioSource* music = nullptr;
    if (GameObject* carried = engine.find("MenuMusic")) {
        music = carried->get_component<AudioSource>();
    }
    if (music == nullptr) {
        music = &engine.create_object("volumeAudio", &root).add_component<AudioSource>();
        music->group = SoundGroup::Music;
    }
    menu.volumeAudio = ref_to(*music);
    if (menu.volumeSlider) {
        music->set_volume(menu.volumeSlider->value());
    }
}

}  // namespace

void build_menu_scene(Engine& engine) {
    build_ads_manager(engine);
    const ShowroomStage stage = build_showroom_stage(engine, 0.5f);

    GameObject& root = engine.create_object("MainMenu");
    auto& menu = root.add_component<MainMenu>();
    root.add_component<MenuBackKey>().menu = ref_to(menu);
    menu.click = ref_to(
        engine.create_object("click", &root).add_component<AudioSource>(make_clip("click", 0.08f)));
    set_pages(menu);
    for (const CarModel& model : kCarModels) {
        menu.Cars.push_back(build_display_car(engine, model, *stage.turntable).ref());
    }

    auto& share = engine.create_object("ShareNetwork", &root).add_component<ShareNetwork>();
    share.link = kStorePage;
    share.Click = make_clip("click", 0.08f);
    auto& yard = engine.create_object("PracticeYardLink", &root).add_component<SceneLink>();
    yard.sceneName = "PracticeYard";
    yard.click = menu.click;
    auto& editor = engine.create_object("EditorLink", &root).add_component<SceneLink>();
    editor.sceneName = "Editor";
    editor.click = menu.click;

    GameObject& canvas = make_canvas(engine, "Canvas");
    build_main_panel(canvas, menu, share, yard, editor);
    build_showroom_panel(canvas, menu);
    build_level_list_panel(canvas, menu);
    build_own_levels_page(canvas, *menu.LevelsSelection);
    build_settings_panel(canvas, menu);
    build_exit_panel(canvas, menu);
    wire_volume(engine, menu, root);
    // As the menu's start leaves them: the main menu open, the other panels closed.
    for (const Ref<GameObject>& panel :
         {menu.SettingPanel, menu.ExitPanel, menu.CarsSelection, menu.LevelsSelection}) {
        panel->set_active(false);
    }
}

}  // namespace kb
