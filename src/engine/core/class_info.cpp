/*
 * Holds the lookup tables behind named operations and fields, the registry of classes, and the
 * parsers that turn text into typed values. Lookups return a pointer into a table, or null for an
 * unknown name. The int, float, bool and vector parsers accept only text that is a value as a
 * whole and otherwise throw std::invalid_argument quoting it.
 */
#include "engine/core/class_info.h"

#include <charconv>
#include <cstdio>
#include <sstream>

#include "engine/core/decimal_text.h"

namespace kb {

const Operation* ClassInfo::find_operation(const std::string& op) const {
    auto it = operations_.find(op);
    return it != operations_.end() ? &it->second : nullptr;
}

const Field* ClassInfo::find_field(const std::string& field) const {
    auto it = fields_.find(field);
    return it != fields_.end() ? &it->second : nullptr;
}

void ClassInfo::add_operation(const std::string& name, Operation op) {
    // Adding a name a second time replaces the earlier entry.
    operations_[name] = std::move(op);
}

void ClassInfo::add_field(const std::string& name, Field field) {
    fields_[name] = std::move(field);
}

void ClassInfo::add_class_wide_field(const std::string& name, ClassWideField field) {
    class_wide_fields_[name] = std::move(field);
}

ClassRegistry& ClassRegistry::get() {
    // Built on the first call, so classes can register from static initialisers in whatever order
    // the source files run theirs.
    static ClassRegistry registry;
    return registry;
}

void ClassRegistry::add(const ClassInfo& info) {
    // Stores a pointer, not a copy, so the ClassInfo must outlive its use here;
    // KB_REGISTER_COMPONENT passes a function-local static.
    classes_[info.name()] = &info;
}

const ClassInfo* ClassRegistry::find(const std::string& name) const {
    auto it = classes_.find(name);
    return it != classes_.end() ? it->second : nullptr;
}

std::vector<std::string> ClassRegistry::names() const {
    std::vector<std::string> out;
    for (const auto& [name, info] : classes_) {
        out.push_back(name);
    }
    return out;
}

// Can be const because the resets write to the fields' own storage, not to the registry.
void ClassRegistry::reset_class_wide_fields() const {
    for (const auto& [name, info] : classes_) {
        for (const auto& [field_name, field] : info->class_wide_fields()) {
            field.reset();
        }
    }
}

std::vector<std::string> ClassRegistry::class_wide_fields_off_start() const {
    std::vector<std::string> out;
    for (const auto& [name, info] : classes_) {
        for (const auto& [field_name, field] : info->class_wide_fields()) {
            if (!field.at_start()) {
                out.push_back(name + "." + field_name);
            }
        }
    }
    return out;
}

// The alternative returned must match the kind, since the operation takes its argument out with
// std::get, which throws on another type. For None the text is ignored.
OpArg parse_op_arg(ArgKind kind, const std::string& text) {
    switch (kind) {
        case ArgKind::None:
            return std::monostate{};
        case ArgKind::Int:
            return parse_int_text(text);
        case ArgKind::Bool:
            return parse_bool_text(text);
        case ArgKind::Float:
            return parse_float_text(text);
        case ArgKind::Text:
            return text;
    }
    return std::monostate{};
}

std::string format_float(double value) {
    char buf[64];
    // Six significant digits: 0.5 gives "0.5" and 1234567 gives "1.23457e+06".
    std::snprintf(buf, sizeof buf, "%.6g", value);
    return buf;
}

int parse_int_text(const std::string& text) {
    int v = 0;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, v);
    // from_chars stops at the first character it cannot use, so comparing ptr with end is what
    // refuses "12x". A number too large for int is reported in ec.
    if (ec != std::errc() || ptr != end || text.empty()) {
        throw std::invalid_argument("not a whole number: \"" + text + "\"");
    }
    return v;
}

float parse_float_text(const std::string& text) {
    double read = 0;
    const char* begin = text.data();
    const char* end = begin + text.size();
    if (!text.empty() && text[0] == '+') {
        ++begin;
    }
    const char* ptr = read_decimal(begin, end, read);
    const float v = static_cast<float>(read);
    // Finiteness is tested after narrowing to float, so 1e39, which a double can hold, is refused.
    if (ptr == begin || ptr != end || text.empty() || !std::isfinite(v)) {
        throw std::invalid_argument("not a number: \"" + text + "\"");
    }
    return v;
}

bool parse_bool_text(const std::string& text) {
    if (text == "true" || text == "1") {
        return true;
    }
    if (text == "false" || text == "0") {
        return false;
    }
    throw std::invalid_argument("not true or false: \"" + text + "\"");
}

Vec3 parse_vec3_text(const std::string& text) {
    std::string spaced = text;
    // With commas turned into spaces, "1,2,3", "1 2 3" and "1, 2, 3" all read the same.
    for (char& ch : spaced) {
        if (ch == ',') {
            ch = ' ';
        }
    }
    std::istringstream in(spaced);
    std::string part;
    std::vector<float> parts;
    while (in >> part) {
        parts.push_back(parse_float_text(part));
    }
    if (parts.size() != 3) {
        throw std::invalid_argument("not three numbers: \"" + text + "\"");
    }
    return Vec3(parts[0], parts[1], parts[2]);
}

}  // namespace kb
