// Every test starts, and ends, with the class-wide fields of every registered component
// class at the values a run starts with, so that no test sees what an earlier one left
// behind. Linked into both test programs; it installs itself before main runs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/class_info.h"
#include "registry/registry_checks.h"

namespace kb::test {

namespace {

std::vector<std::string>& off_at_program_start() {
    static std::vector<std::string> fields;
    return fields;
}

class ClassFieldReset : public ::testing::EmptyTestEventListener {
    // Every file's statics are set up by now, and no test has run yet.
    void OnTestProgramStart(const ::testing::UnitTest&) override {
        off_at_program_start() = ClassRegistry::get().class_wide_fields_off_start();
    }
    // Before the test's fixture is made, and after it is gone.
    void OnTestStart(const ::testing::TestInfo&) override {
        ClassRegistry::get().reset_class_wide_fields();
    }
    void OnTestEnd(const ::testing::TestInfo&) override {
        ClassRegistry::get().reset_class_wide_fields();
    }
};

const bool kInstalled = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new ClassFieldReset);
    return true;
}();

}  // namespace

const std::vector<std::string>& class_wide_fields_off_start_at_program_start() {
    return off_at_program_start();
}

}  // namespace kb::test
