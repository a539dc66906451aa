/*
 * Keeps a table of scenes by build index and switches the engine from one to another. A load is
 * either queued, to run when perform_queued_load is called, or done at once by load_now; both end
 * in load_entry, which runs the preflight, unloads the old scene and builds the new one. Failures
 * are logged and kept in last_error_.
 */
#include "engine/core/scene_manager.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"

namespace kb {

void SceneManager::register_scene(int build_index, const std::string& name, Builder builder,
                                  Preflight preflight) {
    // Registering an index again replaces its earlier entry.
    scenes_[build_index] = Entry{build_index, name, std::move(builder), std::move(preflight)};
}

const SceneManager::Entry* SceneManager::find(int build_index) const {
    auto it = scenes_.find(build_index);
    return it != scenes_.end() ? &it->second : nullptr;
}

// When two scenes share a name, the first one met in the table's order is found.
const SceneManager::Entry* SceneManager::find(const std::string& name) const {
    for (const auto& [index, entry] : scenes_) {
        if (entry.name == name) {
            return &entry;
        }
    }
    return nullptr;
}

bool SceneManager::has_scene(int build_index) const {
    return find(build_index) != nullptr;
}

bool SceneManager::has_scene(const std::string& name) const {
    return find(name) != nullptr;
}

void SceneManager::load(int build_index) {
    if (find(build_index) == nullptr) {
        last_error_ = "No scene with build index " + std::to_string(build_index);
        log_error(last_error_);
        return;
    }
    // There is one slot, so a later request replaces an earlier one; a request for an unknown
    // scene returns above and leaves the slot as it was.
    queued_ = build_index;
}

void SceneManager::load(const std::string& name) {
    const Entry* entry = find(name);
    if (entry == nullptr) {
        last_error_ = "No scene named '" + name + "'";
        log_error(last_error_);
        return;
    }
    queued_ = entry->index;
}

bool SceneManager::load_now(int build_index) {
    const Entry* entry = find(build_index);
    if (entry == nullptr) {
        last_error_ = "No scene with build index " + std::to_string(build_index);
        log_error(last_error_);
        return false;
    }
    return load_entry(*entry);
}

bool SceneManager::load_now(const std::string& name) {
    const Entry* entry = find(name);
    if (entry == nullptr) {
        last_error_ = "No scene named '" + name + "'";
        log_error(last_error_);
        return false;
    }
    return load_entry(*entry);
}

void SceneManager::perform_queued_load() {
    if (!queued_) {
        return;
    }
    const int index = *queued_;
    // Emptied before loading, so that a load the builder queues stays for the next call.
    queued_.reset();
    if (const Entry* entry = find(index)) {
        load_entry(*entry);
    }
}

bool SceneManager::load_entry(const Entry& entry) {
    // Copy what we need: a builder may register scenes and invalidate the entry.
    const Entry scene = entry;
    queued_.reset();  // the latest load asked for wins
    if (scene.preflight) {
        try {
            // The preflight runs while the old scene is still loaded: if it throws, that scene
            // stays and the current index and name do not change.
            scene.preflight();
        } catch (const std::exception& e) {
            last_error_ = "Cannot open the scene '" + scene.name + "': " + e.what();
            log_error(last_error_);
            return false;
        }
    }
    engine_.unload_scene();
    // Set before the builder runs, so the manager already names the new scene while it is being
    // built.
    current_index_ = scene.index;
    current_name_ = scene.name;
    engine_.begin_loading();
    bool ok = true;
    try {
        scene.builder(engine_);
    } catch (const std::exception& e) {
        last_error_ = "Could not build the scene '" + scene.name + "': " + e.what();
        ok = false;
    }
    if (!ok) {
        log_error(last_error_);
        // Leave nothing half-built behind: the scene does not start.
        engine_.unload_scene();
    }
    // Called after a failed build too, so that the begin_loading above is matched; by then the
    // half-built scene has been unloaded.
    engine_.finish_loading();
    if (ok) {
        // Counts only scenes that were built in full.
        ++load_count_;
        log_info("Scene '" + scene.name + "' loaded");
    }
    return ok;
}

}  // namespace kb
