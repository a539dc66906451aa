#pragma once
// What script commands share: finding objects and components by name, and reading words.
#include <optional>
#include <string>
#include <utility>

namespace kb {

class Component;
class Engine;
class GameObject;
class ScriptRunner;
struct Field;
struct Operation;

// "Class.member" -> {"Class", "member"}; nullopt when it has no dot or an empty side.
std::optional<std::pair<std::string, std::string>> split_member(const std::string& word);

// Parse-time checks; each returns an error message, empty when fine.
std::string check_operation(const std::string& word, const Operation** out = nullptr);
std::string check_field(const std::string& word, bool need_writable, const Field** out = nullptr);
std::string check_int(const std::string& word);
std::string check_number(const std::string& word);
std::string check_bool(const std::string& word);

std::optional<double> parse_number(const std::string& word);

// The first component of the class on an object active in hierarchy, in the order the
// objects were made; throws ScriptFailure when there is none.
Component& first_active_component(Engine& engine, const std::string& class_name);
// The first object of that name active in hierarchy, else the first inactive one; null
// when there is none.
GameObject* find_named(Engine& engine, const std::string& name);
// As find_named, but a missing object fails the script step (ScriptFailure).
GameObject& object_named(ScriptRunner& runner, const std::string& name);

// Numbers compare as numbers (tiny float rounding allowed), anything else as text.
bool values_equal(const std::string& actual, const std::string& expected);

}  // namespace kb
