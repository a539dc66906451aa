/*
 * Registers a component's operations and fields by name, so that scripts can reach them, and
 * defines what its two-panel menu does. Play and Back show one panel and hide the other, while the
 * remaining operations pass a value or a request on. The panels, label and sound are used without
 * null tests, so the scene must set them before Play runs.
 */
#include "app/script/script_probe.h"

#include "engine/analytics/analytics.h"
#include "engine/app_services/app_services.h"
#include "engine/audio/audio_source.h"
#include "engine/core/engine.h"
#include "engine/store/store.h"
#include "engine/ui/text.h"

namespace kb {

int ScriptProbe::presses = 0;

KB_REGISTER_COMPONENT(ScriptProbe) {
    c.op("Play", &ScriptProbe::Play)
        .op("Back", &ScriptProbe::Back)
        .op("OpenPage", &ScriptProbe::OpenPage)
        .op("SendEvent", &ScriptProbe::SendEvent)
        .op("Volume", &ScriptProbe::Volume)
        .field("volume", &ScriptProbe::volume)
        .class_field("presses", &ScriptProbe::presses, 0);
}

void ScriptProbe::Play() {
    Store& store = engine().store();
    // The label reads the same key back after this write, so it shows the stored count and not the
    // static one.
    store.write("probe", store.read("probe") + 1);
    ++presses;
    MenuPanel->set_active(false);
    ResultPanel->set_active(true);
    resulttext->set_text("Pressed " + std::to_string(store.read("probe")));
    click->play();
}

void ScriptProbe::Back() {
    ResultPanel->set_active(false);
    MenuPanel->set_active(true);
}

void ScriptProbe::OpenPage() {
    engine().system<AppServices>()->open_url("https://example.org/kerbside");
}

void ScriptProbe::SendEvent(int value) {
    engine().system<Analytics>()->custom_event("probe_event", {{"value", value}});
}

void ScriptProbe::Volume(float value) {
    volume = value;
}

}  // namespace kb
