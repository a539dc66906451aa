// The object model: hook order across a scene load, activation, destruction, keep-across-
// loads, the operation and field tables, and errors in hooks.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/recorder.h"

namespace kb::test {
namespace {

// Matches the end of each line with the dot included, so "start" picks out "A.start", and keeps
// the journal's order across objects.
std::vector<std::string> only(const std::vector<std::string>& journal, const std::string& hook) {
    std::vector<std::string> out;
    for (const auto& line : journal) {
        if (line.ends_with("." + hook)) {
            out.push_back(line);
        }
    }
    return out;
}

// Gives -1 for a line never written. That is below every real index, so an order check proves
// something only when the earlier line is known to be there.
std::ptrdiff_t index_of(const std::vector<std::string>& journal, const std::string& line) {
    auto it = std::find(journal.begin(), journal.end(), line);
    return it == journal.end() ? -1 : it - journal.begin();
}

// Scene 0 holds A with its Child, a switched-off Hidden, and B; scene 1 holds just C. Registering
// only stores the builders, and objects appear when a test loads a scene. The recorders share one
// journal, which makes order across objects visible.
class SceneFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        engine.scenes().register_scene(0, "Street", [this](Engine& e) {
            GameObject& a = e.create_object("A");
            a.add_component<Recorder>(&journal);
            GameObject& child = e.create_object("Child", &a);
            child.add_component<Recorder>(&journal);
            GameObject& hidden = e.create_object("Hidden");
            hidden.add_component<Recorder>(&journal);
            // Hidden is switched off after its recorder is added, yet no awake is expected from
            // it, so waking cannot happen inside add_component during a load.
            hidden.set_active(false);
            GameObject& b = e.create_object("B");
            b.add_component<Recorder>(&journal);
        });
        engine.scenes().register_scene(1, "Other", [this](Engine& e) {
            e.create_object("C").add_component<Recorder>(&journal);
        });
    }
    std::vector<std::string> journal;  // outlives the engine, whose teardown still writes to it
    Engine engine;
};

TEST_F(SceneFixture, EveryWakeOfALoadedSceneRunsBeforeAnyStart) {
    ASSERT_TRUE(engine.scenes().load_now(0));
    engine.step(1.0f / 60);
    EXPECT_EQ(only(journal, "awake"),
              (std::vector<std::string>{"A.awake", "Child.awake", "B.awake"}));
    EXPECT_EQ(only(journal, "start"),
              (std::vector<std::string>{"A.start", "Child.start", "B.start"}));
    // The last wake comes before the first start, and the last start before the first update, so
    // each phase finishes for the whole scene before the next begins.
    EXPECT_LT(index_of(journal, "B.awake"), index_of(journal, "A.start"));
    EXPECT_LT(index_of(journal, "B.start"), index_of(journal, "A.update"));
    EXPECT_EQ(index_of(journal, "Hidden.awake"), -1) << "no hooks on an inactive object";
}

TEST_F(SceneFixture, AnObjectActivatedLaterWakesAtOnceAndStartsBeforeItsFirstFrame) {
    engine.scenes().load_now(0);
    engine.run_frames(3);
    GameObject* hidden = engine.find_any("Hidden");
    ASSERT_NE(hidden, nullptr);
    auto* rec = hidden->get_component<Recorder>();
    EXPECT_EQ(rec->updates, 0);
    // Waking happens inside this call, while start waits for the next step.
    hidden->set_active(true);
    EXPECT_NE(index_of(journal, "Hidden.awake"), -1);
    EXPECT_EQ(index_of(journal, "Hidden.start"), -1);
    engine.step(1.0f / 60);
    EXPECT_LT(index_of(journal, "Hidden.start"), index_of(journal, "Hidden.update"));
    EXPECT_EQ(rec->updates, 1);

    // Switched off again: no frame hooks, and start never runs twice.
    hidden->set_active(false);
    engine.run_frames(2);
    hidden->set_active(true);
    engine.step(1.0f / 60);
    EXPECT_EQ(rec->updates, 2);
    // The four starts are A, Child, B and Hidden, one each, although Hidden was switched on twice.
    EXPECT_EQ(only(journal, "start").size(), 4u);
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "Hidden.awake"), 1);
}

TEST_F(SceneFixture, DeactivatingAParentSilencesItsChildrenAndADisabledComponentGetsNoFrames) {
    engine.scenes().load_now(0);
    engine.step(1.0f / 60);
    GameObject* a = engine.find("A");
    // Taken before A is switched off, because afterwards find no longer returns Child.
    auto* child = engine.find("Child")->get_component<Recorder>();
    a->set_active(false);
    EXPECT_FALSE(engine.find_any("Child")->active_in_hierarchy());
    EXPECT_NE(index_of(journal, "Child.disable"), -1);
    auto* b = engine.find("B")->get_component<Recorder>();
    b->set_enabled(false);
    // Both update counts must stay at 1, from the single step above, through these five frames.
    engine.run_frames(5);
    EXPECT_EQ(child->updates, 1);
    EXPECT_EQ(b->updates, 1);
    EXPECT_EQ(engine.find("Child"), nullptr) << "look-ups skip inactive objects";
}

TEST_F(SceneFixture, ALoadReplacesTheSceneButKeepsWhatAskedToBeKept) {
    engine.scenes().load_now(0);
    engine.step(1.0f / 60);
    GameObject* a = engine.find("A");
    // Only A is marked; Child survives because it hangs under A.
    a->set_keep_across_loads(true);
    // A Ref does not keep its component alive, so it can show whether the load destroyed it.
    Ref<Component> gone(engine.find("B")->get_component<Recorder>()->shared_from_this());
    Ref<Component> kept(engine.find("Child")->get_component<Recorder>()->shared_from_this());

    engine.scenes().load(1);  // queued to the end of the frame
    EXPECT_TRUE(gone);
    engine.step(1.0f / 60);
    EXPECT_FALSE(gone) << "a reference to a destroyed component tests as absent";
    EXPECT_TRUE(kept);
    EXPECT_NE(engine.find("A"), nullptr);
    EXPECT_NE(engine.find("Child"), nullptr);
    EXPECT_EQ(engine.find_any("B"), nullptr);
    EXPECT_EQ(engine.find_any("Hidden"), nullptr);
    EXPECT_NE(engine.find("C"), nullptr);
    EXPECT_NE(index_of(journal, "B.destroy"), -1);
    EXPECT_EQ(index_of(journal, "Hidden.destroy"), -1) << "never woken, so never destroyed";
    EXPECT_EQ(engine.scenes().current_index(), 1);
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "A.start"), 1) << "kept, not restarted";
}

TEST(ObjectModel, DestroyIsDeferredToTheEndOfTheFrameButSeenAtOnce) {
    std::vector<std::string> journal;
    Engine engine;
    GameObject& car = engine.create_object("Car");
    car.add_component<Recorder>(&journal);
    GameObject& wheel = engine.create_object("Wheel", &car);
    Ref<GameObject> wheel_ref = wheel.ref();
    engine.step(1.0f / 60);
    // Refs to Car and Wheel test as absent from here on, but both objects stay in objects() until
    // the next step has run.
    engine.destroy(car);
    EXPECT_FALSE(wheel_ref) << "children go with their parent";
    EXPECT_EQ(engine.objects().size(), 2u);
    engine.step(1.0f / 60);
    EXPECT_TRUE(engine.objects().empty());
    EXPECT_EQ(journal.back(), "Car.destroy");
}

TEST(ObjectModel, AnErrorInAHookIsLoggedAndTheFrameGoesOn) {
    struct Broken : Recorder {
        // Bad's update throws, and Good must still be updated in both frames, so the error may not
        // escape from the engine's step.
        void update() override { throw std::runtime_error("wheel fell off"); }
    };
    Engine engine;
    // This is the shared log, not one of the test's own, so lines left by earlier tests are
    // cleared before they can satisfy the check below.
    Log::get().clear();
    engine.create_object("Bad").add_component<Broken>();
    auto& good = engine.create_object("Good").add_component<Recorder>();
    engine.run_frames(2);
    EXPECT_EQ(good.updates, 2);
    EXPECT_TRUE(Log::get().contains("wheel fell off"));
}

TEST(ObjectModel, OperationsAndFieldsByName) {
    Engine engine;
    auto& rec = engine.create_object("R").add_component<Recorder>();
    rec.call("Add", 5);
    rec.call("Add", 7);
    rec.call("Ping");
    EXPECT_EQ(rec.total, 12);
    EXPECT_EQ(rec.pings, 1);
    // An unknown name and an argument of the wrong type both throw: true is not turned into 1 for
    // Add's int.
    EXPECT_THROW(rec.call("Nope"), std::invalid_argument);
    EXPECT_THROW(rec.call("Add", true), std::invalid_argument);

    const ClassInfo* info = ClassRegistry::get().find("Recorder");
    ASSERT_NE(info, nullptr);
    // Fields are read and written as text, so 12 comes back as "12", and "fast" is refused for a
    // float.
    EXPECT_EQ(info->find_field("total")->read(&rec), "12");
    info->find_field("speed")->write(&rec, "2.25");
    EXPECT_FLOAT_EQ(rec.speed, 2.25f);
    EXPECT_THROW(info->find_field("speed")->write(&rec, "fast"), std::invalid_argument);
    const Field* shared = info->find_field("sharedCount");
    ASSERT_TRUE(shared->class_wide);
    // A class-wide field belongs to no single object, so null is passed for the component.
    shared->write(nullptr, "-3");
    EXPECT_EQ(Recorder::shared_count, -3);
    EXPECT_EQ(engine.find("R")->find_component("Recorder"), &rec);
}

TEST(ObjectModel, FindsByTagAndFirstActiveComponentOfAType) {
    Engine engine;
    // Off is created first with the same component type and tag, so a look-up that ignored the
    // active state would return it.
    GameObject& off = engine.create_object("Off");
    off.add_component<Recorder>();
    off.set_tag("Player");
    off.set_active(false);
    GameObject& on = engine.create_object("On");
    auto& rec = on.add_component<Recorder>();
    on.set_tag("Player");
    EXPECT_EQ(engine.find_first<Recorder>(), &rec);
    EXPECT_EQ(engine.find_with_tag("Player"), (std::vector<GameObject*>{&on}));
    EXPECT_EQ(engine.find_path("On"), &on);
}

TEST(ObjectModel, ASceneWhoseBuilderFailsIsNotStartedAndSaysWhy) {
    Engine engine;
    Log::get().clear();
    // The builder fails with Half already made; the failed load must also remove it, as the
    // find_any check below shows.
    engine.scenes().register_scene(2, "Broken", [](Engine& e) {
        e.create_object("Half");
        throw std::runtime_error("level03.json: finish zone missing");
    });
    EXPECT_FALSE(engine.scenes().load_now(2));
    EXPECT_NE(engine.scenes().last_error().find("level03.json"), std::string::npos);
    EXPECT_TRUE(Log::get().contains("finish zone missing"));
    EXPECT_EQ(engine.find_any("Half"), nullptr);
    // No scene is registered as 9, and that too gives false, not an exception.
    EXPECT_FALSE(engine.scenes().load_now(9));

    // A scene that refuses before it starts leaves the open scene as it was.
    engine.scenes().register_scene(0, "Street", [](Engine& e) { e.create_object("Lamp"); });
    // The last argument is a check that runs before the open scene is cleared. It throws, so the
    // builder never runs, Lamp stays and the current index remains 0.
    engine.scenes().register_scene(
        3, "Checked", [](Engine& e) { e.create_object("Never"); },
        [] { throw std::runtime_error("level04.json: level: missing"); });
    ASSERT_TRUE(engine.scenes().load_now(0));
    engine.scenes().load(3);
    engine.step(1.0f / 60);
    EXPECT_NE(engine.find("Lamp"), nullptr);
    EXPECT_EQ(engine.find_any("Never"), nullptr);
    EXPECT_EQ(engine.scenes().current_index(), 0);
    EXPECT_NE(engine.scenes().last_error().find("level04.json"), std::string::npos);
}

}  // namespace
}  // namespace kb::test
