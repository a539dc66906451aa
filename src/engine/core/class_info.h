#pragma once
// Each component class declares one table of its named operations (what buttons, delayed
// calls and scripts call by name) and a table of fields readable and writable as text (for
// tests and scripts), class-wide fields included. Tables are registered by class name.
//
// Every class-wide (static) field of a component class is declared in its table with the
// value it starts a run with, whether scripts may see it or not, so that one call puts all of
// them back (ClassRegistry::reset_class_wide_fields).
#include <functional>
#include <map>
#include <memory>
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

// A class-wide field as the registry restores it.
struct ClassWideField {
    bool scripted = false;           // also in the class's fields(), for tests and scripts
    const void* storage = nullptr;   // where the value lives
    std::function<void()> reset;     // puts back the value a run starts with
    std::function<bool()> at_start;  // true while the field holds that value
    // Sets a value other than the start value: lets a check see that a reset reaches the field.
    std::function<void()> move_off_start;
};

// How the registry compares a class-wide field with its start value, and a value other than
// it. A reference starts a run naming nothing at all, not even a target since destroyed.
template <class F>
struct ClassWideValue {
    static bool same(const F& a, const F& b) { return a == b; }
    static F other_than(const F& start) {
        if constexpr (std::is_same_v<F, bool>) {
            return !start;
        } else if constexpr (std::is_floating_point_v<F>) {
            return start != F{0} ? -start : F{1};
        } else if constexpr (std::is_integral_v<F>) {
            return start > F{0} ? static_cast<F>(start - 1) : static_cast<F>(start + 1);
        } else if constexpr (std::is_same_v<F, std::string>) {
            return start + "+";
        } else {
            static_assert(!sizeof(F*), "no other value known for this class-wide field type");
        }
    }
};
template <class T>
struct ClassWideValue<Ref<T>> {
    static bool same(const Ref<T>& a, const Ref<T>& b) {
        return !a.weak().owner_before(b.weak()) && !b.weak().owner_before(a.weak());
    }
    // A reference to a target that is already gone: it reads as absent, yet is not empty.
    static Ref<T> other_than(const Ref<T>&) {
        return Ref<T>(std::shared_ptr<T>(std::make_shared<char>(), static_cast<T*>(nullptr)));
    }
};

class ClassInfo {
  public:
    explicit ClassInfo(std::string name) : name_(std::move(name)) {}

    const std::string& name() const { return name_; }
    const Operation* find_operation(const std::string& op) const;
    const Field* find_field(const std::string& field) const;
    const std::map<std::string, Operation>& operations() const { return operations_; }
    const std::map<std::string, Field>& fields() const { return fields_; }
    // Every class-wide field of the class, scripted or not.
    const std::map<std::string, ClassWideField>& class_wide_fields() const {
        return class_wide_fields_;
    }

    void add_operation(const std::string& name, Operation op);
    void add_field(const std::string& name, Field field);
    void add_class_wide_field(const std::string& name, ClassWideField field);

  private:
    std::string name_;
    std::map<std::string, Operation> operations_;
    std::map<std::string, Field> fields_;
    std::map<std::string, ClassWideField> class_wide_fields_;
};

// All component classes by name.
class ClassRegistry {
  public:
    static ClassRegistry& get();
    void add(const ClassInfo& info);
    const ClassInfo* find(const std::string& name) const;
    std::vector<std::string> names() const;

    // Puts every class-wide field of every registered class back to its start value.
    void reset_class_wide_fields() const;
    // The class-wide fields not at their start value, as "Class.field".
    std::vector<std::string> class_wide_fields_off_start() const;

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

    // A class-wide field that tests and scripts read and write by name, and the value it
    // starts a run with. Only its address is taken here, never its value, so the order in
    // which the program's files set up their statics does not matter (a class-wide reference
    // is bound to its storage before any code runs).
    template <class F>
    ClassBuilder& class_field(const std::string& name, F* value, std::type_identity_t<F> start) {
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
        return class_wide(name, value, std::move(start), true);
    }

    // A class-wide field kept from scripts, declared only so that it is reset with the rest.
    template <class F>
    ClassBuilder& hidden_class_field(const std::string& name, F* value,
                                     std::type_identity_t<F> start) {
        return class_wide(name, value, std::move(start), false);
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
    template <class F>
    ClassBuilder& class_wide(const std::string& name, F* value, F start, bool scripted) {
        ClassWideField f;
        f.scripted = scripted;
        f.storage = value;
        f.reset = [value, start] { *value = start; };
        f.at_start = [value, start] { return ClassWideValue<F>::same(*value, start); };
        f.move_off_start = [value, start] { *value = ClassWideValue<F>::other_than(start); };
        info_.add_class_wide_field(name, std::move(f));
        return *this;
    }

    ClassInfo info_;
};

}  // namespace kb

// In a component's class body: declares its table. The table is written by a member of the
// class, so that it may name private fields too.
#define KB_COMPONENT(Class)                              \
  public:                                                \
    static const ::kb::ClassInfo& static_class_info();   \
    const ::kb::ClassInfo& class_info() const override { \
        return static_class_info();                      \
    }                                                    \
                                                         \
  private:                                               \
    static void kb_describe_class(::kb::ClassBuilder<Class>& c);

// In the component's source file: defines the table and registers it by name. The body
// that follows receives a `ClassBuilder<Class>& c` and adds operations and fields to it.
#define KB_REGISTER_COMPONENT(Class)                                \
    const ::kb::ClassInfo& Class::static_class_info() {             \
        static const ::kb::ClassInfo info = [] {                    \
            ::kb::ClassBuilder<Class> builder(#Class);              \
            Class::kb_describe_class(builder);                      \
            return builder.done();                                  \
        }();                                                        \
        return info;                                                \
    }                                                               \
    static const bool kb_registered_##Class = [] {                  \
        ::kb::ClassRegistry::get().add(Class::static_class_info()); \
        return true;                                                \
    }();                                                            \
    void Class::kb_describe_class([[maybe_unused]] ::kb::ClassBuilder<Class>& c)
