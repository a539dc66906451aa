// The engine's lists of live components and its cached "active in hierarchy": look-ups and
// frame hooks must see exactly what a walk over every object would, as objects are
// activated, deactivated, re-parented, made and destroyed, also in the middle of a frame.
#include <gtest/gtest.h>

#include <functional>

#include "engine/core/engine.h"
#include "engine/recorder.h"

namespace kb::test {
namespace {

// A component that counts its every-frame hooks (where the count outlives it) and runs a
// given action from them.
class Actor : public Component {
    KB_COMPONENT(Actor)
  public:
    void update() override {
        ++*updates;
        if (action) {
            action();
        }
    }
    std::function<void()> action;
    int* updates = &own_count;

  private:
    int own_count = 0;
};
KB_REGISTER_COMPONENT(Actor) {}

// Counts the every-frame hooks it has: all three, or only one of them.
struct HookCounts {
    int fixed = 0, update = 0, late = 0;
};
class AllHooks : public Component {
    KB_COMPONENT(AllHooks)
  public:
    void fixed_update() override { ++counts.fixed; }
    void update() override { ++counts.update; }
    void late_update() override { ++counts.late; }
    HookCounts counts;
};
KB_REGISTER_COMPONENT(AllHooks) {}
class FixedOnly : public Component {
    KB_COMPONENT(FixedOnly)
  public:
    void fixed_update() override { ++counts.fixed; }
    HookCounts counts;
};
KB_REGISTER_COMPONENT(FixedOnly) {}
class LateOnly : public Component {
    KB_COMPONENT(LateOnly)
  public:
    void late_update() override { ++counts.late; }
    HookCounts counts;
};
KB_REGISTER_COMPONENT(LateOnly) {}
class NoHooks : public Component {
    KB_COMPONENT(NoHooks)
};
KB_REGISTER_COMPONENT(NoHooks) {}

class SpecialRecorder : public Recorder {
    KB_COMPONENT(SpecialRecorder)
};
KB_REGISTER_COMPONENT(SpecialRecorder) {}

std::vector<std::string> names(const std::vector<Recorder*>& found) {
    std::vector<std::string> out;
    for (const Recorder* r : found) {
        out.push_back(r->game_object().name());
    }
    return out;
}

TEST(ActiveInHierarchy, FollowsOwnFlagsAndEveryParentThroughChanges) {
    Engine engine;
    GameObject& root = engine.create_object("Root");
    GameObject& middle = engine.create_object("Middle", &root);
    GameObject& leaf = engine.create_object("Leaf", &middle);
    GameObject& other = engine.create_object("Other");
    struct Case {
        const char* what;
        std::function<void()> change;
        bool middle, leaf;
    };
    const std::vector<Case> cases = {
        {"root off", [&] { root.set_active(false); }, false, false},
        {"leaf off under an inactive root", [&] { leaf.set_active(false); }, false, false},
        {"root back on", [&] { root.set_active(true); }, true, false},
        {"leaf on", [&] { leaf.set_active(true); }, true, true},
        {"other off", [&] { other.set_active(false); }, true, true},
        {"middle moved under the inactive other", [&] { middle.set_parent(&other); }, false, false},
        {"other on", [&] { other.set_active(true); }, true, true},
        {"leaf moved to the top", [&] { leaf.set_parent(nullptr); }, true, true},
        {"other off again, leaf no longer under it", [&] { other.set_active(false); }, false, true},
    };
    for (const Case& c : cases) {
        c.change();
        EXPECT_EQ(middle.active_in_hierarchy(), c.middle) << c.what;
        EXPECT_EQ(leaf.active_in_hierarchy(), c.leaf) << c.what;
    }
}

TEST(KindLists, LookUpsFollowActivationCreationAndDestruction) {
    Engine engine;
    GameObject& a = engine.create_object("A");
    a.add_component<Recorder>();
    GameObject& b = engine.create_object("B");
    b.add_component<SpecialRecorder>();
    GameObject& c = engine.create_object("C", &b);
    c.add_component<Recorder>();
    EXPECT_EQ(names(engine.find_all<Recorder>()), (std::vector<std::string>{"A", "B", "C"}));
    EXPECT_EQ(engine.find_all<SpecialRecorder>().size(), 1u) << "the derived kind alone";

    b.set_active(false);
    EXPECT_EQ(names(engine.find_all<Recorder>()), (std::vector<std::string>{"A"}));
    EXPECT_EQ(names(engine.find_all<Recorder>(true)), (std::vector<std::string>{"A", "B", "C"}));
    EXPECT_EQ(engine.find_first<SpecialRecorder>(), nullptr);

    // A component added later to an earlier object still comes in scene order.
    GameObject& d = engine.create_object("D");
    d.add_component<Recorder>();
    b.set_active(true);
    a.add_component<SpecialRecorder>();
    EXPECT_EQ(names(engine.find_all<Recorder>()),
              (std::vector<std::string>{"A", "A", "B", "C", "D"}));
    EXPECT_EQ(engine.find_first<SpecialRecorder>()->game_object().name(), "A");

    engine.destroy(a);  // deferred, but absent at once
    EXPECT_EQ(names(engine.find_all<Recorder>()), (std::vector<std::string>{"B", "C", "D"}));
    engine.step(1.0f / 60);
    engine.destroy(*c.get_component<Recorder>());
    EXPECT_EQ(names(engine.find_all<Recorder>()), (std::vector<std::string>{"B", "D"}));
    engine.destroy_immediate(b);
    engine.step(1.0f / 60);
    EXPECT_EQ(names(engine.find_all<Recorder>()), (std::vector<std::string>{"D"}));
    EXPECT_EQ(engine.find_first<SpecialRecorder>(), nullptr);
}

TEST(KindLists, ASceneLoadReplacesTheListedComponents) {
    Engine engine;
    engine.scenes().register_scene(0, "First", [](Engine& e) {
        e.create_object("Old").add_component<Recorder>();
        // Look-ups while the scene is built see what is built so far.
        EXPECT_EQ(e.find_all<Recorder>().size(), 1u);
    });
    engine.scenes().register_scene(1, "Second", [](Engine& e) {
        e.create_object("New").add_component<Recorder>();
        e.create_object("Off").add_component<Recorder>();
        e.find_any("Off")->set_active(false);
    });
    ASSERT_TRUE(engine.scenes().load_now(0));
    EXPECT_EQ(names(engine.find_all<Recorder>()), (std::vector<std::string>{"Old"}));
    ASSERT_TRUE(engine.scenes().load_now(1));
    EXPECT_EQ(names(engine.find_all<Recorder>()), (std::vector<std::string>{"New"}));
}

TEST(LiveLists, ChangesMadeByHooksInTheMiddleOfAFrame) {
    int updates[5] = {};
    Engine engine;
    std::vector<GameObject*> o;
    std::vector<Actor*> actors;
    for (const char* name : {"First", "Second", "Third", "Fourth", "Fifth"}) {
        o.push_back(&engine.create_object(name));
        actors.push_back(&o.back()->add_component<Actor>());
        actors.back()->updates = &updates[actors.size() - 1];
    }
    engine.step(1.0f / 60);  // everyone starts
    for (int count : updates) {
        ASSERT_EQ(count, 1);
    }
    o[3]->set_active(false);  // started, then switched off
    engine.step(1.0f / 60);
    ASSERT_EQ(updates[3], 1);

    // Second switches Fourth back on (behind it: it runs this frame) and Third off (also
    // behind: it does not); Fifth destroys First (already past) and itself.
    actors[1]->action = [&] {
        o[3]->set_active(true);
        o[2]->set_active(false);
    };
    actors[4]->action = [&] {
        engine.destroy(*o[0]);
        engine.destroy(*o[4]);
    };
    engine.step(1.0f / 60);  // First and Fifth are gone at its end
    EXPECT_EQ(updates[0], 3);
    EXPECT_EQ(updates[1], 3);
    EXPECT_EQ(updates[2], 2) << "switched off before its turn";
    EXPECT_EQ(updates[3], 2) << "switched back on ahead of its turn";
    EXPECT_EQ(updates[4], 3);
    EXPECT_EQ(engine.live_components().size(), 2u) << "Second and Fourth";

    // A hook that switches its own object off stops the later components of that object.
    Actor& second_actor = o[1]->add_component<Actor>();
    actors[1]->action = [&] { o[1]->set_active(false); };
    engine.step(1.0f / 60);
    EXPECT_EQ(*second_actor.updates, 0);
    EXPECT_EQ(updates[3], 3);
}

// Components whose classes keep the empty hooks leave those hooks' walks; the hooks they do
// have run exactly as often as those of a component with all three on the same object, through
// switching off and on, and with the dropped ones lying between the others in scene order.
TEST(LiveLists, EveryFrameHooksRunWhereAClassHasThemAndOnlyThere) {
    Engine engine;
    std::vector<GameObject*> objects;
    std::vector<AllHooks*> all;
    std::vector<FixedOnly*> fixed;
    std::vector<LateOnly*> late;
    for (int i = 0; i < 4; ++i) {
        GameObject& o = engine.create_object("Prop" + std::to_string(i));
        o.add_component<NoHooks>();
        fixed.push_back(&o.add_component<FixedOnly>());
        all.push_back(&o.add_component<AllHooks>());
        late.push_back(&o.add_component<LateOnly>());
        objects.push_back(&o);
    }
    const auto check = [&](const char* when) {
        for (int i = 0; i < 4; ++i) {
            const HookCounts& want = all[static_cast<std::size_t>(i)]->counts;
            EXPECT_GT(want.update, 0) << when;
            EXPECT_EQ(fixed[static_cast<std::size_t>(i)]->counts.fixed, want.fixed)
                << when << ", prop " << i;
            EXPECT_EQ(late[static_cast<std::size_t>(i)]->counts.late, want.late)
                << when << ", prop " << i;
            EXPECT_EQ(fixed[static_cast<std::size_t>(i)]->counts.update +
                          late[static_cast<std::size_t>(i)]->counts.update,
                      0);
        }
    };
    engine.run_frames(10, GameTime::kFixedDelta);
    check("after the first frames");
    objects[1]->set_active(false);
    fixed[2]->set_enabled(false);
    late[2]->set_enabled(false);
    all[2]->set_enabled(false);
    engine.run_frames(5, GameTime::kFixedDelta);
    objects[1]->set_active(true);
    fixed[2]->set_enabled(true);
    late[2]->set_enabled(true);
    all[2]->set_enabled(true);
    engine.run_frames(5, GameTime::kFixedDelta);
    check("after switching off and on");
    EXPECT_EQ(all[0]->counts.update, 20);
    EXPECT_EQ(all[1]->counts.update, 15);
    EXPECT_EQ(engine.live_components().size(), 16u) << "every component is still live";
}

}  // namespace
}  // namespace kb::test
