/*
 * Makes a cleaned copy of an own layout the one the gameplay scene finds, records its id in the
 * run fields, and opens or clears that choice.
 */
#include "editor/own_level_play.h"

#include "engine/core/engine.h"
#include "game_state/run_fields.h"
#include "levels/own_level_slot.h"

namespace kb {

namespace {

constexpr int kGameplayScene = 2;

}  // namespace

void choose_own_level(const LevelLayout& layout) {
    LevelLayout own = layout;
    own.level = 0;
    own.pref_zones.clear();
    own_level_slot = std::move(own);
    run_fields::OwnLevel = layout.id;
}

void play_own_level(Engine& engine, const LevelLayout& layout) {
    // The slot is filled before the scene is asked for, so the layout is there when the scene
    // loads.
    choose_own_level(layout);
    engine.scenes().load(kGameplayScene);
}

void clear_own_level() {
    own_level_slot.reset();
    run_fields::OwnLevel.clear();
}

}  // namespace kb
