/*
 * Turns component fields into text and back by picking a converter from the field's static type.
 * field_to_text and field_from_text deduce F and forward to the matching FieldText specialization,
 * which holds no state of its own. A specialization whose writable is false has no from(), so
 * generic code must test that flag at compile time before it instantiates field_from_text.
 */
#pragma once
// Reading and writing component fields as text, for tests and automation scripts.
// Numbers use the C locale; bools are "true"/"false" (also accepting 1/0); vectors are
// three numbers separated by spaces or commas; enums are their integer value; references
// read as the target's name (or "null") and cannot be written.
#include <cmath>
#include <memory>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/core/math_types.h"
#include "engine/core/ref.h"

namespace kb {

std::string format_float(double value);
int parse_int_text(const std::string& text);
float parse_float_text(const std::string& text);
bool parse_bool_text(const std::string& text);
Vec3 parse_vec3_text(const std::string& text);

// The fallback for types with no converter: it has neither to() nor from(), so field_to_text on
// such a type fails to compile rather than giving wrong text. Enable lets a specialization take a
// whole family of types by a condition.
template <class F, class Enable = void>
struct FieldText {
    static constexpr bool writable = false;
    static constexpr bool supported = false;
};

template <>
struct FieldText<int> {
    static constexpr bool writable = true;
    static std::string to(int v) { return std::to_string(v); }
    static void from(const std::string& t, int& v) { v = parse_int_text(t); }
};
template <>
struct FieldText<bool> {
    static constexpr bool writable = true;
    static std::string to(bool v) { return v ? "true" : "false"; }
    static void from(const std::string& t, bool& v) { v = parse_bool_text(t); }
};
template <>
struct FieldText<float> {
    static constexpr bool writable = true;
    static std::string to(float v) { return format_float(v); }
    static void from(const std::string& t, float& v) { v = parse_float_text(t); }
};
template <>
struct FieldText<std::string> {
    static constexpr bool writable = true;
    static std::string to(const std::string& v) { return v; }
    static void from(const std::string& t, std::string& v) { v = t; }
};
template <>
struct FieldText<Vec3> {
    static constexpr bool writable = true;
    static std::string to(const Vec3& v) {
        return format_float(v.x) + " " + format_float(v.y) + " " + format_float(v.z);
    }
    static void from(const std::string& t, Vec3& v) { v = parse_vec3_text(t); }
};
// Chosen for enum types alone, through enable_if. The number read is cast without checking that it
// names an enumerator.
template <class E>
struct FieldText<E, std::enable_if_t<std::is_enum_v<E>>> {
    static constexpr bool writable = true;
    static std::string to(E v) { return std::to_string(static_cast<int>(v)); }
    static void from(const std::string& t, E& v) { v = static_cast<E>(parse_int_text(t)); }
};
template <class T>
struct FieldText<Ref<T>> {
    static constexpr bool writable = false;
    // The reference is tested first, so an empty one is never followed to a name.
    static std::string to(const Ref<T>& r) { return r ? r->name() : "null"; }
};
// Elements go through their own FieldText, so lists nest: {{1, 2}, {3}} reads as "[[1, 2], [3]]"
// and an empty list as "[]".
template <class T>
struct FieldText<std::vector<T>> {
    static constexpr bool writable = false;
    static std::string to(const std::vector<T>& list) {
        std::string out = "[";
        for (std::size_t i = 0; i < list.size(); ++i) {
            // The separator goes before every element but the first, which leaves no trailing
            // comma.
            out += (i != 0 ? ", " : "") + FieldText<T>::to(list[i]);
        }
        return out + "]";
    }
};

template <class F>
std::string field_to_text(const F& value) {
    return FieldText<F>::to(value);
}

template <class F>
void field_from_text(const std::string& text, F& value) {
    FieldText<F>::from(text, value);
}

}  // namespace kb
