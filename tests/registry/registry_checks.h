#pragma once
// Checks of the class registry shared by both test programs, each of which holds the classes
// of the layers it links.
#include <string>
#include <string_view>
#include <vector>

namespace kb::test {

// The class-wide fields that were away from their start values when the test program
// started, before any test ran, as "Class.field".
const std::vector<std::string>& class_wide_fields_off_start_at_program_start();

// The registry holds every class that a source file in one of `folders` (such as "src/engine/")
// registers, and no class that no source file registers; no two files register one name.
void expect_registry_holds_classes_of(const std::vector<std::string_view>& folders);

// Every class-wide field that a source file in src/ defines for a registered class is declared
// in that class's table (under the field's own name).
void expect_every_defined_class_field_declared();

// Moves every declared class-wide field of every registered class off its start value, resets
// them with the one call, and checks that each is back. Returns how many fields it moved.
int expect_reset_restores_every_class_field();

}  // namespace kb::test
