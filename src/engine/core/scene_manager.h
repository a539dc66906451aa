#pragma once
// Scenes by build index and by name. A scene is built by a function that creates its
// objects; loading one replaces every object except those kept across loads. Loads asked
// for during a frame happen at its end.
#include <functional>
#include <map>
#include <optional>
#include <string>

namespace kb {

class Engine;

class SceneManager {
  public:
    using Builder = std::function<void(Engine&)>;
    // Runs before the open scene is replaced; throwing refuses the load, and the open scene
    // stays as it is (a broken level file must not leave the player with nothing).
    using Preflight = std::function<void()>;

    explicit SceneManager(Engine& engine) : engine_(engine) {}

    void register_scene(int build_index, const std::string& name, Builder builder,
                        Preflight preflight = {});
    bool has_scene(int build_index) const;
    bool has_scene(const std::string& name) const;

    // Queues the load for the end of the frame. An unknown scene is an error in the log.
    void load(int build_index);
    void load(const std::string& name);
    // Loads at once (boot and tests). Returns false if the scene is unknown or its builder
    // failed; the reason is in last_error() and in the log.
    bool load_now(int build_index);
    bool load_now(const std::string& name);

    int current_index() const { return current_index_; }
    const std::string& current_name() const { return current_name_; }
    // Counts completed loads.
    int load_count() const { return load_count_; }
    const std::string& last_error() const { return last_error_; }
    bool has_queued_load() const { return queued_.has_value(); }
    // Engine side: performs a queued load.
    void perform_queued_load();

  private:
    struct Entry {
        int index;
        std::string name;
        Builder builder;
        Preflight preflight;
    };
    const Entry* find(int build_index) const;
    const Entry* find(const std::string& name) const;
    bool load_entry(const Entry& entry);

    Engine& engine_;
    std::map<int, Entry> scenes_;
    std::optional<int> queued_;
    int current_index_ = -1;
    std::string current_name_;
    int load_count_ = 0;
    std::string last_error_;
};

}  // namespace kb
