/*
 * Most hooks go through note, which appends the object's name and the hook, such as "A.awake".
 * Updates are also counted, while fixed_update only counts, so physics steps leave no line in the
 * journal.
 */
#pragma once
// A component that writes every hook it receives into a shared journal, for ordering tests.
#include <string>
#include <vector>

#include "engine/core/component.h"

namespace kb::test {

class Recorder : public Component {
    KB_COMPONENT(Recorder)
  public:
    explicit Recorder(std::vector<std::string>* journal = nullptr) : journal_(journal) {}

    void awake() override { note("awake"); }
    void on_enable() override { note("enable"); }
    void start() override { note("start"); }
    void update() override {
        ++updates;
        note("update");
    }
    void fixed_update() override { ++fixed_updates; }
    void on_disable() override { note("disable"); }
    void on_destroy() override { note("destroy"); }

    void Ping() { ++pings; }
    void Add(int amount) { total += amount; }
    void Fail() { throw std::runtime_error("broken on purpose"); }

    int updates = 0;
    int fixed_updates = 0;
    int pings = 0;
    int total = 0;
    float speed = 1.5f;
    static int shared_count;

  private:
    void note(const char* hook) {
        if (journal_ != nullptr) {
            journal_->push_back(game_object().name() + "." + hook);
        }
    }
    // Not owned: the vector must outlive the component, since on_destroy still writes to it. Null
    // turns the journal off and leaves just the counters.
    std::vector<std::string>* journal_;
};

}  // namespace kb::test
