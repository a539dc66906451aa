#include "scenes/practice_yard_scene.h"

#include <array>
#include <cmath>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "cameras/orbit_camera.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/physics/box_collider.h"
#include "engine/render/camera.h"
#include "engine/render/sun_light.h"
#include "engine/store/store.h"
#include "engine/ui/button.h"
#include "engine/ui/focus.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_builders.h"
#include "level_play/levels_lock_code.h"
#include "level_play/restart_code.h"
#include "level_play/select_level.h"
#include "level_play/yard_navigation.h"
#include "scenes/gameplay_scene.h"
#include "screens/bindings_screen.h"
#include "screens/driving_look.h"
#include "screens/gameplay_controls.h"
#include "screens/options_screen.h"
#include "screens/panel_cards.h"
#include "world/layout_builder.h"
#include "world/places/place_scenery.h"
#include "world/scene_looks.h"

namespace kb {

namespace {

constexpr int kYardIndex = 3;
constexpr int kYardLevels = SelectLevel::kLevels;

using YardLayouts = std::array<std::optional<LevelLayout>, kYardLevels>;

YardLayouts load_yard_layouts() {
    YardLayouts layouts;
    for (int level = 1; level <= kYardLevels; ++level) {
        const std::filesystem::path file = level_file_path(level);
        if (!std::filesystem::exists(file)) {
            log_info("The practice yard has no layout for level " + std::to_string(level));
            continue;
        }
        layouts[level - 1] = load_level_file(file, level);
    }
    return layouts;
}

void build_ground(Engine& engine) {
    GameObject& sun = engine.create_object("Sun");
    sun.transform().set_euler_angles({50.0f, 35.0f, 0.0f});
    sun.add_component<SunLight>();
    GameObject& ground = engine.create_object("Ground");
    auto& floor = ground.add_component<BoxCollider>();
    floor.set_size({400.0f, 1.0f, 400.0f});
    floor.set_center({0.0f, -0.5f, 0.0f});
    add_ground_look(ground, {80.0f, 90.0f});
    // The yard is a harbour's: containers, the quay and its cranes round the asphalt, out
    // of any level's way, so the yard looks like a place before a level is picked. Its levels
    // bring no place of their own.
    LevelZone yard;
    yard.size = {80.0f, 1.0f, 90.0f};
    build_place_scenery(engine, ground, Place::Harbour, yard, nullptr, {});
}

// The view of the yard before a level is picked: high over one corner, orbiting the middle.
void build_yard_camera(Engine& engine) {
    GameObject& centre = engine.create_object("YardCentre");
    centre.transform().set_position({0.0f, 1.0f, 0.0f});
    GameObject& camera = engine.create_object("YardCamera");
    camera.add_component<Camera>();
    camera.transform().set_position({-22.0f, 16.0f, -30.0f});
    auto& orbit = camera.add_component<OrbitCamera>();
    orbit.m_Target = centre.ref();
    orbit.m_MinDistance = 15.0f;
    orbit.m_MaxDistance = 60.0f;
    // Far out, a camera pitched below about 10 degrees would sink under the ground.
    orbit.m_YMinLimit = 12.0f;
}

void build_chooser(Engine& engine, GameObject& car, GameObject& camera, RestartCode& restorer) {
    GameObject& canvas = make_canvas(engine, "LevelChooser", 20);
    // The chooser sits beside its panel, not on it: the panel closes at once and the
    // chooser's delayed step must still run a second later.
    auto& chooser = make_element(canvas, "SelectLevel", fill_parent()).add_component<SelectLevel>();
    chooser.Click = make_clip("click", 0.08f);
    chooser.PlayerCar = car.ref();
    chooser.MainCamera = camera.ref();
    chooser.restorer = ref_to(restorer);

    // The pause button where the gameplay scene has it, top right; made before the chooser
    // panel so that the open chooser covers it.
    GameObject& navigation_object =
        make_element(canvas, "YardNavigation", at({1.0f, 1.0f}, {-250, -18}, {440, 70}));
    auto& navigation = navigation_object.add_component<YardNavigation>();
    Button& pause_button = make_button(canvas, "Pause", at({1.0f, 1.0f}, {-20, -18}, {100, 84}), "",
                                       navigation, "Pause");
    pause_button.get_component<Image>()->color = kControlColor;
    add_icon(pause_button, "icon_pause", {0, 0}, {56, 56});
    navigation.PlayerCar = car.ref();

    // The chooser dims the whole screen, driving controls included, round a card of buttons.
    GameObject& panel =
        make_panel(canvas, "Pannel", fill_parent(), Vec4(0.02f, 0.03f, 0.05f, 0.6f));
    GameObject& card = make_panel(panel, "Card", at({0.5f, 0.5f}, {0, -10}, {900, 470}));
    make_label(card, "Title", at({0.5f, 1.0f}, {60, -55}, {700, 60}), "Practice yard: pick a level",
               40)
        .bold = true;
    auto& locks = make_element(canvas, "LevelLocks", fill_parent()).add_component<LevelsLockCode>();
    for (int n = 1; n <= kYardLevels; ++n) {
        const int row = (n - 1) / 5;
        const int column = (n - 1) % 5;
        Button& button = make_button(
            card, "LevelButton" + std::to_string(n),
            at({0.5f, 1.0f}, {-320.0f + 160.0f * column, -160.0f - 105.0f * row}, {140, 84}),
            std::to_string(n), chooser, "Level" + std::to_string(n));
        if (n >= LevelsLockCode::kFirst) {
            Image& lock =
                make_image(button.game_object(), "Lock" + std::to_string(n),
                           at({1.0f, 1.0f}, {-14, -14}, {20, 20}), Vec4(0.15f, 0.15f, 0.18f, 0.9f));
            locks.Lock(n) = lock.game_object().ref();
        }
    }
    // The yard has buttons for its fifteen levels only; the icons of the others are kept
    // out of sight.
    GameObject& beyond = make_element(canvas, "LocksBeyondTheYard", fill_parent());
    for (int n = kYardLevels + 1; n <= LevelsLockCode::kLast; ++n) {
        locks.Lock(n) =
            make_image(beyond, "Lock" + std::to_string(n), fill_parent()).game_object().ref();
    }
    beyond.set_active(false);
    // The chooser's back button clears the yard's choice and leaves the yard for the main
    // menu: without it the chooser, which covers the yard's own buttons, had no way out.
    Button& back =
        make_button(card, "Back", at({0.0f, 1.0f}, {85, -55}, {130, 64}), "Back", chooser, "Back");
    back.bind(navigation, "Menu");
    navigation.chooserBack = ref_to(back);
    // Keys and pads drive the chooser; it opens on the first level.
    panel.add_component<FocusScope>().first = {card.find_child("LevelButton1")->ref()};
    chooser.Pannel = panel.ref();
    // Coming back to a stored level (the yard reloaded), the restorer brings the level back
    // and the chooser stays shut.
    const int stored = engine.store().read("CLevel");
    if (stored >= 1 && stored <= kYardLevels) {
        panel.set_active(false);
    }

    GameObject& loading =
        make_panel(canvas, "LoadingPannel", fill_parent(), Vec4(0.02f, 0.03f, 0.05f, 0.8f));
    make_label(loading, "Loading", at({0.5f, 0.5f}, {0, 0}, {600, 80}), "Loading...", 48);
    loading.set_active(false);
    chooser.LoadingPannel = loading.ref();

    // The yard's own buttons, in the top row between the read-outs and the camera switch.
    const char* buttons[3][2] = {{"Restart", "Again"}, {"ChooseLevel", "Levels"}, {"Menu", "Menu"}};
    for (int i = 0; i < 3; ++i) {
        make_button(navigation.game_object(), buttons[i][0],
                    at({0.5f, 0.5f}, {-145.0f + 145.0f * i, 0}, {130, 64}), buttons[i][1],
                    navigation, buttons[i][0]);
    }
    navigation.Pannel = panel.ref();
    navigation.LoadingPannel = loading.ref();

    // Over everything else, the yard's buttons included: the pause panel stops the drive.
    GameObject& pause = make_card(canvas, "PausePanel", "Paused", {760, 420});
    make_button_row(
        pause, navigation,
        {{"Resume", "Resume"}, {"Restart", "Again"}, {"ChooseLevel", "Levels"}, {"Menu", "Menu"}},
        150.0f, kPanelButtonColor);
    // The controls and options screens, as on the level's pause panel.
    make_button(pause, "Controls", at({0.5f, 0.0f}, {-140, 190}, {260, 64}), "Controls",
                build_bindings_screen(engine), "Open");
    make_button(pause, "Options", at({0.5f, 0.0f}, {140, 190}, {260, 64}), "Options",
                build_options_screen(engine), "Open");
    navigation.PausePanel = pause.parent()->ref();
    pause.parent()->set_active(false);

    // The level plate of the driving screen names the yard's level, kept up to date by the
    // navigation as the chooser stores it.
    if (GameObject* plate = engine.find_any("LevelNumber")) {
        Text& text = *plate->get_component<Text>();
        text.set_text(YardNavigation::plate_text(stored));
        navigation.levelText = ref_to(text);
    }
}

void build_practice_yard(Engine& engine, const YardLayouts& layouts) {
    build_ground(engine);
    build_yard_camera(engine);
    // The cars and the chase camera wait, switched off, until a level is picked.
    GameObject& main_camera = engine.create_object("MainCamera");
    main_camera.add_component<Camera>();
    std::vector<GameObject*> cars = build_gameplay_cars(engine, std::nullopt);
    GameObject* car = player_car(engine, cars);
    build_gameplay_controls(engine, nullptr, cars);
    for (GameObject* c : cars) {
        c->set_active(false);
    }
    main_camera.set_active(false);

    auto& restorer = engine.create_object("RestartCode").add_component<RestartCode>();
    restorer.PlayerCar = car->ref();
    restorer.MainCam = main_camera.ref();
    // Entry 0 is no level's: the restorer numbers its layouts from 1.
    GameObject& none = engine.create_object("NoLevel");
    none.set_active(false);
    restorer.Levels.push_back(none.ref());
    for (int level = 1; level <= kYardLevels; ++level) {
        restorer.Levels.push_back(
            build_layout(engine, level, layouts[level - 1], cars, false).ref());
    }
    build_chooser(engine, *car, main_camera, restorer);
}

}  // namespace

void register_practice_yard_scene(Engine& engine) {
    auto layouts = std::make_shared<YardLayouts>();
    engine.scenes().register_scene(
        kYardIndex, YardNavigation::kScene,
        [layouts](Engine& e) { build_practice_yard(e, *layouts); },
        [layouts] { *layouts = load_yard_layouts(); });
}

}  // namespace kb
