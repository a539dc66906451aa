/*
 * Compares the program's class registry with the tables of classes and class-wide fields scanned
 * from the sources. One check matches class names in both directions, and another looks up each
 * scanned field in its class's table. The last moves the declared fields off their start values
 * and expects a single registry reset to bring them back. They work on the one shared registry and
 * report through gtest expectations, so a mismatch is recorded in the calling test and the loop
 * usually goes on to the next entry.
 */
#include "registry/registry_checks.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

#include "engine/core/class_info.h"
#include "registry/scanned_components.h"

namespace kb::test {

namespace {

// Plain prefix match, so an entry may be a folder such as "src/" or the full path of one file.
bool in_folders(std::string_view file, const std::vector<std::string_view>& folders) {
    for (std::string_view folder : folders) {
        if (file.starts_with(folder)) {
            return true;
        }
    }
    return false;
}

}  // namespace

void expect_registry_holds_classes_of(const std::vector<std::string_view>& folders) {
    const ClassRegistry& registry = ClassRegistry::get();
    std::map<std::string, std::string> scanned;  // class name -> the file registering it
    int expected = 0;
    for (const ScannedClass& cls : kScannedClasses) {
        // On a duplicate name emplace keeps the first entry, so it->second still names the file
        // seen first. Classes outside the folders are recorded too, because the reverse check
        // below accepts a class from any scanned file.
        auto [it, fresh] = scanned.emplace(cls.name, cls.file);
        EXPECT_TRUE(fresh) << cls.name << " is registered by both " << it->second << " and "
                           << cls.file << "; one table would replace the other";
        if (in_folders(cls.file, folders)) {
            ++expected;
            EXPECT_NE(registry.find(cls.name), nullptr)
                << cls.name << " (" << cls.file << ") is missing from the program's registry";
        }
    }
    // Without this, a mistyped folder would match nothing and the loop above would pass without
    // checking a class.
    EXPECT_GT(expected, 0) << "no registered class found in the sources of these folders";
    for (const std::string& name : registry.names()) {
        EXPECT_TRUE(scanned.contains(name))
            << name << " is registered, but no source file registers it by KB_REGISTER_COMPONENT";
        const ClassInfo* info = registry.find(name);
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(info->name(), name);
    }
}

void expect_every_defined_class_field_declared() {
    const ClassRegistry& registry = ClassRegistry::get();
    for (const ScannedClassField& field : kScannedClassFields) {
        const ClassInfo* info = registry.find(field.class_name);
        if (info == nullptr) {
            continue;  // not a component class, or one this program does not link
        }
        EXPECT_TRUE(info->class_wide_fields().contains(field.field))
            << field.class_name << "::" << field.field << " (" << field.file
            << ") is not declared in its class's table, so nothing resets it";
    }
}

int expect_reset_restores_every_class_field() {
    const ClassRegistry& registry = ClassRegistry::get();
    std::map<const void*, std::string> declared_on;  // storage -> the field declared on it
    int moved = 0;
    for (const std::string& name : registry.names()) {
        const ClassInfo* info = registry.find(name);
        for (const auto& [field_name, scripted] : info->fields()) {
            if (scripted.class_wide) {
                auto it = info->class_wide_fields().find(field_name);
                EXPECT_TRUE(it != info->class_wide_fields().end() && it->second.scripted)
                    << name << "." << field_name << " is class-wide for scripts but not reset";
            }
        }
        for (const auto& [field_name, field] : info->class_wide_fields()) {
            const std::string label = name + "." + field_name;
            // Storage addresses expose two names sharing one variable: the second emplace fails
            // and it->second holds the first label.
            auto [it, fresh] = declared_on.emplace(field.storage, label);
            EXPECT_TRUE(fresh) << label << " and " << it->second << " are declared on one field";
            const Field* for_scripts = info->find_field(field_name);
            // A field found for scripts that is not class-wide counts as not shown.
            EXPECT_EQ(for_scripts != nullptr && for_scripts->class_wide, field.scripted)
                << label << (field.scripted ? " is missing for scripts" : " is shown to scripts");
            EXPECT_TRUE(field.at_start()) << label << " did not start the test at its start value";
            field.move_off_start();
            EXPECT_FALSE(field.at_start()) << label << " could not be moved off its start value";
            ++moved;
        }
    }
    // Counting before the reset proves that the registry's list notices moved fields; otherwise
    // the empty list expected after it would prove nothing.
    EXPECT_EQ(registry.class_wide_fields_off_start().size(), static_cast<std::size_t>(moved));
    registry.reset_class_wide_fields();
    EXPECT_EQ(registry.class_wide_fields_off_start(), std::vector<std::string>{});
    return moved;
}

}  // namespace kb::test
