/*
 * Checks the words of script commands and finds what they refer to. The check functions return an
 * empty string for a good word and the complaint otherwise, so they can report a mistake without
 * touching the scene. Operations and fields are resolved in steps, from the split word to the
 * class in ClassRegistry and then to its member. The lookups that return a reference throw
 * ScriptFailure when nothing matches, while find_named returns null.
 */
#include "app/script/script_lookup.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>

#include "app/script/script_commands.h"
#include "app/script/script_runner.h"
#include "engine/core/class_info.h"
#include "engine/core/decimal_text.h"
#include "engine/core/engine.h"

namespace kb {

std::optional<std::pair<std::string, std::string>> split_member(const std::string& word) {
    // Splits at the first dot, so "A.b.c" gives "A" and "b.c". Both sides must be non-empty: ".b"
    // and "A." are refused.
    const std::size_t dot = word.find('.');
    if (dot == std::string::npos || dot == 0 || dot + 1 >= word.size()) {
        return std::nullopt;
    }
    return std::make_pair(word.substr(0, dot), word.substr(dot + 1));
}

std::string check_operation(const std::string& word, const Operation** out) {
    const auto parts = split_member(word);
    if (!parts) {
        return "'" + word + "' is not Component.operation";
    }
    const ClassInfo* info = ClassRegistry::get().find(parts->first);
    if (info == nullptr) {
        return "no component class '" + parts->first + "'";
    }
    const Operation* op = info->find_operation(parts->second);
    if (op == nullptr) {
        return parts->first + " has no operation '" + parts->second + "'";
    }
    // out is optional and is written only on success; after a complaint the caller's pointer keeps
    // its old value.
    if (out != nullptr) {
        *out = op;
    }
    return {};
}

std::string check_field(const std::string& word, bool need_writable, const Field** out) {
    const auto parts = split_member(word);
    if (!parts) {
        return "'" + word + "' is not Component.field";
    }
    const ClassInfo* info = ClassRegistry::get().find(parts->first);
    if (info == nullptr) {
        return "no component class '" + parts->first + "'";
    }
    const Field* field = info->find_field(parts->second);
    if (field == nullptr) {
        return parts->first + " has no field '" + parts->second + "'";
    }
    // A field without a write function is read-only, which matters only to callers that mean to
    // set it.
    if (need_writable && !field->write) {
        return parts->first + "." + parts->second + " cannot be set";
    }
    if (out != nullptr) {
        *out = field;
    }
    return {};
}

std::string check_int(const std::string& word) {
    try {
        // Called only to see whether it throws; the text of the exception becomes the complaint.
        parse_int_text(word);
        return {};
    } catch (const std::exception& e) {
        return e.what();
    }
}

std::string check_number(const std::string& word) {
    return parse_number(word) ? std::string() : "not a number: \"" + word + "\"";
}

std::string check_bool(const std::string& word) {
    return word == "true" || word == "false" ? std::string()
                                             : "expected true or false, not \"" + word + "\"";
}

std::optional<double> parse_number(const std::string& word) {
    const char* begin = word.data();
    const char* end = begin + word.size();
    if (begin != end && *begin == '+') {
        ++begin;
    }
    double value = 0.0;
    const char* ptr = read_decimal(begin, end, value);
    // The number must take up the whole word, so "12px" is refused, as are an empty word, infinity
    // and NaN.
    if (word.empty() || ptr == begin || ptr != end || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

Component& first_active_component(Engine& engine, const std::string& class_name) {
    for (const auto& o : engine.objects()) {
        if (o->is_destroyed() || !o->active_in_hierarchy()) {
            continue;
        }
        if (Component* c = o->find_component(class_name)) {
            return *c;
        }
    }
    throw ScriptFailure("no active " + class_name + " in the scene");
}

GameObject* find_named(Engine& engine, const std::string& name) {
    // find_any is asked only when find returns nothing.
    if (GameObject* active = engine.find(name)) {
        return active;
    }
    return engine.find_any(name);
}

bool values_equal(const std::string& actual, const std::string& expected) {
    if (actual == expected) {
        return true;
    }
    const auto a = parse_number(actual);
    const auto b = parse_number(expected);
    if (a && b) {
        // The tolerance follows the expected value, with a floor of 1e-5: expecting 200 accepts
        // 200.001 but not 200.003.
        return std::fabs(*a - *b) <= 1e-5 * std::max(1.0, std::fabs(*b));
    }
    return false;
}

GameObject& object_named(ScriptRunner& runner, const std::string& name) {
    GameObject* o = find_named(runner.engine(), name);
    if (o == nullptr) {
        throw ScriptFailure("no object named " + name);
    }
    return *o;
}

}  // namespace kb
