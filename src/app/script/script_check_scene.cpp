/*
 * Registers a scene whose builder puts a ScriptProbe on a root object and binds the buttons and
 * the slider to it by handler name. The probe is created first because each control takes a
 * reference to it, and it gets pointers to both panels and the label once they exist.
 */
#include "app/script/script_check_scene.h"

#include "app/script/script_probe.h"
#include "engine/audio/audio_source.h"
#include "engine/core/engine.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_builders.h"

namespace kb {

namespace {

void build(Engine& engine) {
    GameObject& root = engine.create_object("Probe");
    ScriptProbe& probe = root.add_component<ScriptProbe>();
    probe.click = &root.add_component<AudioSource>(make_clip("click", 0.1f));

    GameObject& canvas = make_canvas(engine, "Canvas");
    GameObject& menu = make_panel(canvas, "MenuPanel");
    make_button(menu, "Play", at({0.5f, 0.6f}, {0, 0}, {320, 90}), "Play", probe, "Play");
    // Bound to the same handler as the Play button, so only the interactable flag sets the two
    // apart.
    make_button(menu, "Locked", at({0.5f, 0.45f}, {0, 0}, {320, 90}), "Locked", probe, "Play")
        .set_interactable(false);
    make_button(menu, "Page", at({0.25f, 0.2f}, {0, 0}, {240, 80}), "Page", probe, "OpenPage");
    make_button(menu, "Event", at({0.75f, 0.2f}, {0, 0}, {240, 80}), "Event", probe, "SendEvent",
                7);
    make_slider(menu, "VolumeSlider", at({0.5f, 0.3f}, {0, 0}, {400, 40}), 0.0f, 1.0f, 1.0f, probe,
                "Volume");

    GameObject& result = make_panel(canvas, "ResultPanel");
    probe.resulttext = &make_label(result, "resulttext", at({0.5f, 0.7f}, {0, 0}, {600, 80}), "");
    make_button(result, "Back", at({0.5f, 0.4f}, {0, 0}, {320, 90}), "Back", probe, "Back");
    // Starts hidden, leaving the menu as the panel in view.
    result.set_active(false);

    probe.MenuPanel = &menu;
    probe.ResultPanel = &result;
}

}  // namespace

void register_script_check_scene(Engine& engine) {
    engine.scenes().register_scene(kScriptCheckSceneIndex, "ScriptCheck", build);
}

}  // namespace kb
