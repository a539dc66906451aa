// Invariant checks: off, they cost nothing and run nothing; on (sanitizer and Debug
// builds), a broken invariant stops the program where it breaks and says where and why.
#include <gtest/gtest.h>

#include "engine/core/assert.h"
#include "engine/core/component_list.h"
#include "engine/core/engine.h"
#include "engine/core/ref.h"
#include "engine/recorder.h"

namespace kb::test {
namespace {

TEST(InvariantChecks, TheConditionIsEvaluatedOnlyWhenChecksAreOn) {
    int evaluations = 0;
    const auto counted = [](int& n) {
        ++n;
        return true;
    };
    KB_ASSERT(counted(evaluations));
    KB_ASSERT_MSG(counted(evaluations), "with a message");
#ifdef KERBSIDE_ASSERTS
    EXPECT_EQ(evaluations, 2);
#else
    EXPECT_EQ(evaluations, 0);
#endif
}

#ifdef KERBSIDE_ASSERTS

class InvariantChecksDeathTest : public ::testing::Test {
  protected:
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

TEST_F(InvariantChecksDeathTest, AFailedCheckLogsItsPlaceConditionAndMessage) {
    EXPECT_DEATH(
        KB_ASSERT_MSG(1 + 1 == 3, "sums"),
        "ERROR Assertion failed at .*invariants_test\\.cpp:[0-9]+: 1 \\+ 1 == 3 \\(sums\\)");
    EXPECT_DEATH(KB_ASSERT(2 < 1), "Assertion failed at .*: 2 < 1");
}

TEST_F(InvariantChecksDeathTest, ReachingThroughARefWithoutATarget) {
    Ref<GameObject> empty;
    EXPECT_DEATH(static_cast<void>(empty->name()), "Ref whose target is gone or going");

    Engine engine;
    GameObject& crate = engine.create_object("Crate");
    Ref<GameObject> ref = crate.ref();
    EXPECT_EQ((*ref).name(), "Crate");
    engine.destroy(crate);  // still there until the frame ends, but already going
    EXPECT_DEATH(static_cast<void>((*ref).name()), "Ref whose target is gone or going");
    engine.step(1.0f / 60);
    EXPECT_DEATH(static_cast<void>(ref->name()), "Ref whose target is gone or going");
}

TEST_F(InvariantChecksDeathTest, AComponentListEmptiedWhileItIsWalked) {
    Engine engine;
    Recorder& member = engine.create_object("A").add_component<Recorder>();
    ComponentList list;
    list.insert(member);
    EXPECT_DEATH(list.walk([&](Component&) { list.clear(); }), "emptied while it is walked");
    list.clear();  // between walks it may be
    EXPECT_TRUE(list.empty());
}

TEST_F(InvariantChecksDeathTest, ADelayedCallForAComponentNoObjectHoldsOrAtNoTime) {
    Engine engine;
    Recorder loose;  // made outside any object: a call could never find it again
    EXPECT_DEATH(engine.scheduler().add_call(loose, "Ping", {}, 1.0, 0.0f), "no object holds");
    Recorder& held = engine.create_object("Timer").add_component<Recorder>();
    EXPECT_DEATH(engine.scheduler().add_call(held, "Ping", {}, std::nan(""), 0.0f),
                 "falls due at no time");
}

#endif  // KERBSIDE_ASSERTS

}  // namespace
}  // namespace kb::test
