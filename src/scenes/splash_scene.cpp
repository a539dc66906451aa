#include "scenes/splash_scene.h"

#include "engine/audio/audio_source.h"
#include "engine/core/engine.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_builders.h"
#include "front_end/loading_script.h"
#include "front_end/sound_not_destroy.h"
#include "screens/menu_panels.h"
#include "world/car_models.h"
#include "world/showroom_stage.h"

namespace kb {

namespace {
constexpr float kMusicSeconds = 16.0f;
// Dark and mostly opaque: white over it keeps better than 4.5:1 contrast over any sky.
constexpr Vec4 kTitleBand{0.07f, 0.09f, 0.13f, 0.74f};
}  // namespace

void build_splash_scene(Engine& engine) {
    engine.create_object("Splash").add_component<LoadingScript>();

    // The music object wakes here, once per run, and survives every later scene load.
    GameObject& music = engine.create_object("MenuMusic");
    music.add_component<SoundNotDestroy>();
    auto& source = music.add_component<AudioSource>(make_clip("menu_music", kMusicSeconds));
    source.loop = true;
    source.group = SoundGroup::Music;
    source.play_on_awake = true;
    source.set_volume(kMenuMusicVolume);

    const ShowroomStage stage = build_showroom_stage(engine, 0.6f);
    build_display_car(engine, kCarModels[1], *stage.turntable);

    GameObject& canvas = make_canvas(engine, "Canvas");
    // The title and tagline stand over the sky above the car's roof, on a dark band that
    // keeps white text readable whatever the sky behind it.
    make_panel(canvas, "TitleBand", at({0.5f, 1.0f}, {0, -20}, {780, 184}), kTitleBand);
    Text& title =
        make_label(canvas, "Title", at({0.5f, 1.0f}, {0, -26}, {760, 120}), "kerbside", 104);
    title.bold = true;
    make_label(canvas, "Tagline", at({0.5f, 1.0f}, {0, -146}, {760, 50}), "Park it. Touch nothing.",
               38);
    make_label(canvas, "Loading", at({0.5f, 0.0f}, {0, 60}, {600, 50}), "Loading...", 30);
}

}  // namespace kb
