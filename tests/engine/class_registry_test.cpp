// The engine's test program: its registry against the classes its sources register, and the
// one reset of every class-wide field.
#include <gtest/gtest.h>

#include "engine/core/class_info.h"
#include "engine/recorder.h"
#include "registry/registry_checks.h"

namespace kb::test {

TEST(EngineClassRegistry, HoldsEveryEngineClassAndNoneUnknown) {
    expect_registry_holds_classes_of({"src/engine/", "tests/engine/recorder.cpp"});
}

TEST(EngineClassRegistry, ClassWideFieldsStartAtTheirDeclaredValues) {
    EXPECT_EQ(class_wide_fields_off_start_at_program_start(), std::vector<std::string>{});
}

TEST(EngineClassRegistry, OneResetPutsEveryClassWideFieldBack) {
    expect_every_defined_class_field_declared();
    EXPECT_GE(expect_reset_restores_every_class_field(), 1);

    // A test helper's own field, through the way scripts write it.
    const Field* shared = ClassRegistry::get().find("Recorder")->find_field("sharedCount");
    ASSERT_NE(shared, nullptr);
    shared->write(nullptr, "-3");
    ASSERT_EQ(Recorder::shared_count, -3);
    ClassRegistry::get().reset_class_wide_fields();
    EXPECT_EQ(Recorder::shared_count, 0);
}

}  // namespace kb::test
