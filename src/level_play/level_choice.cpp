#include "level_play/level_choice.h"

#include "engine/core/class_info.h"

namespace kb {

int LevelChoice::CurrentLevel = 0;

namespace {

// The menu's table of class-wide fields as scripts see it, under the menu's name.
const bool kRegistered = [] {
    static ClassInfo info = [] {
        ClassInfo i("MainMenu");
        Field f;
        f.class_wide = true;
        f.read = [](const Component*) { return field_to_text(LevelChoice::CurrentLevel); };
        f.write = [](Component*, const std::string& text) {
            field_from_text(text, LevelChoice::CurrentLevel);
        };
        i.add_field("CurrentLevel", std::move(f));
        return i;
    }();
    ClassRegistry::get().add(info);
    return true;
}();

}  // namespace

}  // namespace kb
