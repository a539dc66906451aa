// Unloading a large scene: every object goes, children before their parents, each woken
// component hears its destroy exactly once, and what is kept across loads stays.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/recorder.h"

namespace kb {
namespace {

using test::Recorder;

// Loads a scene of several thousand objects, replaces it with an empty one and reads the order of
// destruction from a journal that all the recorders share. Object names serve as keys into that
// journal, so the scene gives each object its own name. The journal is declared before the engine
// and so outlives it, since the recorders hold a pointer to it.
TEST(SceneUnload, ALargeSceneGoesWholeChildrenFirstAndKeptObjectsStay) {
    std::vector<std::string> journal;
    Engine engine;
    GameObject& kept = engine.create_object("Kept");
    kept.add_component<Recorder>(&journal);
    kept.set_keep_across_loads(true);
    engine.scenes().register_scene(0, "Big", [&journal](Engine& e) {
        // Wide layouts with nested pieces, and loose objects at the top.
        for (int layout = 0; layout < 20; ++layout) {
            GameObject& root = e.create_object("L" + std::to_string(layout));
            for (int piece = 0; piece < 100; ++piece) {
                GameObject& p = e.create_object(root.name() + "P" + std::to_string(piece), &root);
                p.add_component<Recorder>(&journal);
                e.create_object(p.name() + "C", &p).add_component<Recorder>(&journal);
            }
            root.add_component<Recorder>(&journal);
        }
        for (int loose = 0; loose < 500; ++loose) {
            e.create_object("Loose" + std::to_string(loose)).add_component<Recorder>(&journal);
        }
    });
    engine.scenes().register_scene(1, "Empty", [](Engine&) {});
    ASSERT_TRUE(engine.scenes().load_now(0));
    engine.step(1.0f / 60);
    // The kept object, 20 layouts of 1 root + 100 pieces + 100 children, and 500 loose ones: 4521.
    EXPECT_EQ(engine.objects().size(), 1u + 20u * 201u + 500u);

    // Drops what was logged while loading, leaving the unload's entries.
    journal.clear();
    ASSERT_TRUE(engine.scenes().load_now(1));
    // Must stop the test on failure, because front() needs a non-empty list.
    ASSERT_EQ(engine.objects().size(), 1u);
    EXPECT_EQ(engine.objects().front()->name(), "Kept");

    std::map<std::string, int> destroys;
    std::map<std::string, std::size_t> when;
    for (std::size_t i = 0; i < journal.size(); ++i) {
        const std::string& line = journal[i];
        if (line.ends_with(".destroy")) {
            // 8 is the length of ".destroy": "L3P7.destroy" gives "L3P7".
            const std::string name = line.substr(0, line.size() - 8);
            ++destroys[name];
            when[name] = i;
        }
    }
    EXPECT_EQ(destroys.size(), 20u * 201u + 500u);
    EXPECT_TRUE(
        std::all_of(destroys.begin(), destroys.end(), [](const auto& d) { return d.second == 1; }));
    EXPECT_FALSE(destroys.contains("Kept"));
    // One branch is followed from the bottom up: child before piece, then piece before root.
    EXPECT_LT(when["L3P7C"], when["L3P7"]);
    EXPECT_LT(when["L3P7"], when["L3"]);
}

}  // namespace
}  // namespace kb
