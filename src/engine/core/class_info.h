#pragma once
// Each component class declares one table of its named operations (what buttons, delayed
// calls and scripts call by name) and a table of fields readable and writable as text (for
// tests and scripts), class-wide fields included. Tables are registered by class name.
#include <functional>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

#include "engine/core/field_text.h"

namespace kb {

class Component;

// The one optional argument of a named operation.
using OpArg = std::variant<std::monostate, int, bool, float, std::string>;
enum class ArgKind { None, Int, Bool, Float, Text };

struct Operation {
    ArgKind arg = ArgKind::None;
    std::function<void(Component&, const OpArg&)> call;
};

struct Field {
    bool class_wide = false;
    // Instance fields take the component; class-wide fields ignore it (may be null).
    std::function<std::string(const Component*)> read;
    std::function<void(Component*, const std::string&)> write;  // empty if read-only
    // Throws if the text is not a value of the field's type, writing nothing; empty when
    // only a write can tell.
    std::function<void(const std::string&)> check;
};

class ClassInfo {
  public:
    explicit ClassInfo(std::string name) : name_(std::move(name)) {}

    const std::string& name() const { return name_; }
    const Operation* find_operation(const std::string& op) const;
    const Field* find_field(const std::string& field) const;
    const std::map<std::string, Operation>& operations() const { return operations_; }
    const std::map<std::string, Field>& fields() const { return fields_; }

    void add_operation(const std::string& name, Operation op);
    void add_field(const std::string& name, Field field);

  private:
    std::string name_;
    std::map<std::string, Operation> operations_;
    std::map<std::string, Field> fields_;
};

// All component classes by name.
class ClassRegistry {
  public:
    static ClassRegistry& get();
    void add(const ClassInfo& info);
    const ClassInfo* find(const std::string& name) const;
    std::vector<std::string> names() const;

  private:
    std::map<std::string, const ClassInfo*> classes_;
};

// Parses the text of an operation argument into the kind the operation takes.
OpArg parse_op_arg(ArgKind kind, const std::string& text);

template <class T>
class ClassBuilder {
  public:
    explicit ClassBuilder(const std::string& name) : info_(name) {}

    ClassBuilder& op(const std::string& name, void (T::*fn)()) {
        info_.add_operation(name, {ArgKind::None, [fn](Component& c, const OpArg&) {
                                       (static_cast<T&>(c).*fn)();
                                   }});
        return *this;
    }
    ClassBuilder& op(const std::string& name, void (T::*fn)(int)) {
        info_.add_operation(name, {ArgKind::Int, [fn](Component& c, const OpArg& a) {
                                       (static_cast<T&>(c).*fn)(std::get<int>(a));
                                   }});
        return *this;
    }
    ClassBuilder& op(const std::string& name, void (T::*fn)(bool)) {
        info_.add_operation(name, {ArgKind::Bool, [fn](Component& c, const OpArg& a) {
                                       (static_cast<T&>(c).*fn)(std::get<bool>(a));
                                   }});
        return *this;
    }
    ClassBuilder& op(const std::string& name, void (T::*fn)(float)) {
        info_.add_operation(name, {ArgKind::Float, [fn](Component& c, const OpArg& a) {
                                       (static_cast<T&>(c).*fn)(std::get<float>(a));
                                   }});
        return *this;
    }

    // An operation whose result only its direct callers use; by name its result is dropped.
    ClassBuilder& op(const std::string& name, bool (T::*fn)()) {
        info_.add_operation(name, {ArgKind::None, [fn](Component& c, const OpArg&) {
                                       (static_cast<T&>(c).*fn)();
                                   }});
        return *this;
    }

    // A data member of the class or of one of its bases (settings structs mixed in).
    template <class F, class B>
    requires std::is_base_of_v<B, T> ClassBuilder& field(const std::string& name, F B::*member) {
        Field f;
        f.read = [member](const Component* c) {
            return field_to_text(static_cast<const T*>(c)->*member);
        };
        if constexpr (FieldText<F>::writable) {
            f.write = [member](Component* c, const std::string& text) {
                field_from_text(text, static_cast<T*>(c)->*member);
            };
            f.check = [](const std::string& text) {
                F value{};
                field_from_text(text, value);
            };
        }
        info_.add_field(name, std::move(f));
        return *this;
    }

    template <class F>
    ClassBuilder& class_field(const std::string& name, F* value) {
        Field f;
        f.class_wide = true;
        f.read = [value](const Component*) { return field_to_text(*value); };
        if constexpr (FieldText<F>::writable) {
            f.write = [value](Component*, const std::string& text) {
                field_from_text(text, *value);
            };
            f.check = [](const std::string& text) {
                F parsed{};
                field_from_text(text, parsed);
            };
        }
        info_.add_field(name, std::move(f));
        return *this;
    }

    // A field with its own accessors, for values that live behind a getter.
    ClassBuilder& field(const std::string& name, std::function<std::string(const T&)> read,
                        std::function<void(T&, const std::string&)> write = {}) {
        Field f;
        f.read = [read](const Component* c) { return read(*static_cast<const T*>(c)); };
        if (write) {
            f.write = [write](Component* c, const std::string& text) {
                write(*static_cast<T*>(c), text);
            };
        }
        info_.add_field(name, std::move(f));
        return *this;
    }

    ClassInfo done() { return std::move(info_); }

  private:
    ClassInfo info_;
};

}  // namespace kb

// In a component's class body: declares its table.
#define KB_COMPONENT(Class)                              \
  public:                                                \
    static const ::kb::ClassInfo& static_class_info();   \
    const ::kb::ClassInfo& class_info() const override { \
        return static_class_info();                      \
    }                                                    \
                                                         \
  private:

// In the component's source file: defines the table and registers it by name. The body
// that follows receives a `ClassBuilder<Class>& c` and adds operations and fields to it.
#define KB_REGISTER_COMPONENT(Class)                                \
    static void kb_describe_##Class(::kb::ClassBuilder<Class>& c);  \
    const ::kb::ClassInfo& Class::static_class_info() {             \
        static const ::kb::ClassInfo info = [] {                    \
            ::kb::ClassBuilder<Class> builder(#Class);              \
            kb_describe_##Class(builder);                           \
            return builder.done();                                  \
        }();                                                        \
        return info;                                                \
    }                                                               \
    static const bool kb_registered_##Class = [] {                  \
        ::kb::ClassRegistry::get().add(Class::static_class_info()); \
        return true;                                                \
    }();                                                            \
    static void kb_describe_##Class([[maybe_unused]] ::kb::ClassBuilder<Class>& c)
