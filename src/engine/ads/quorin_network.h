#pragma once
// The game's view of the Quorin ad network: full-screen video placements asked for by name.
// A build reaches the running network as `engine.system<QuorinNetwork>()`; where that is
// absent (a test engine with no ad networks) every placement counts as not ready.
#include <functional>
#include <string>

namespace kb {

// What the network reports once a named placement has been shown.
enum class QuorinShowResult { Failed = 0, Skipped = 1, Finished = 2 };

struct QuorinShowOptions {
    // Called exactly once, on the main thread, in a later frame than the show call. It may run
    // after the component that asked has gone with its scene, so it must hold only what
    // outlives that component (the engine, the store, references that test as absent).
    std::function<void(QuorinShowResult)> resultCallback;
};

class QuorinNetwork {
  public:
    virtual ~QuorinNetwork() = default;
    virtual void initialize(const std::string& game_id, bool test_mode) = 0;
    virtual bool is_ready(const std::string& placement) const = 0;
    // Shows the network's default placement; nothing reports how it ended.
    virtual void show() = 0;
    // Shows a named placement and reports its outcome through the options' callback.
    virtual void show(const std::string& placement, QuorinShowOptions options) = 0;
};

}  // namespace kb
