/*
 * Java calls are imitated by matching strings: `call` picks a branch by class name, method name
 * and argument types, and whatever matches none ends in an AndroidJavaError. Objects are handles
 * to a shared JavaObjectState, so copies of an AndroidJavaObject, and JavaValues made from it, all
 * see the same changes. An intent is filled through its setters, wrapped in a JavaValue and given
 * to the activity's `startActivity`, which passes it on to the AndroidBridge.
 */
#include "engine/android/android_java.h"

#include "engine/android/android_bridge.h"

namespace kb {

struct JavaObjectState {
    std::string class_name;
    // Not owned: the bridge must outlive the activity objects that call through it.
    AndroidBridge* bridge = nullptr;
    std::map<std::string, std::string> strings;  // an intent's action and type
    std::map<std::string, JavaValue> extras;
};

namespace {

constexpr const char* kIntent = "android.content.Intent";
constexpr const char* kActivity = "android.app.Activity";

const std::map<std::string, std::string>& intent_statics() {
    static const std::map<std::string, std::string> fields = {
        {"ACTION_SEND", "android.intent.action.SEND"},
        {"ACTION_VIEW", "android.intent.action.VIEW"},
        {"EXTRA_TEXT", "android.intent.extra.TEXT"},
        {"EXTRA_SUBJECT", "android.intent.extra.SUBJECT"},
    };
    return fields;
}

// Being known is not enough to be constructed: the activity passes this test, but the constructor
// below refuses it, and it comes from `current_activity` instead.
bool known_class(const std::string& name) {
    return name == kIntent || name == kActivity;
}

[[noreturn]] void no_method(const std::string& cls, const std::string& method,
                            const std::vector<JavaValue>& args) {
    // Types are joined as in a Java signature, so `setType` called with an integer is reported as
    // "no method setType(int)".
    std::string signature;
    for (const JavaValue& a : args) {
        signature += (signature.empty() ? "" : ", ") + a.type_name();
    }
    throw AndroidJavaError("java.lang.NoSuchMethodError: no method " + method + "(" + signature +
                           ") in class " + cls);
}

}  // namespace

// Copies the pointer and not the contents, so an intent changed after being wrapped is seen
// changed through the value too.
JavaValue::JavaValue(const AndroidJavaObject& object) : value_(object.state_) {}

const std::string& JavaValue::as_string() const {
    if (!is_string()) {
        throw AndroidJavaError("expected a String, got " + type_name());
    }
    return std::get<std::string>(value_);
}

AndroidJavaObject JavaValue::as_object() const {
    if (!is_object()) {
        throw AndroidJavaError("expected an object, got " + type_name());
    }
    return AndroidJavaObject(std::get<std::shared_ptr<JavaObjectState>>(value_));
}

std::string JavaValue::type_name() const {
    // The case numbers are positions in the variant declared in the header; reordering its
    // alternatives means changing them here. Position 0, the empty state, falls to the default.
    switch (value_.index()) {
        case 1:
            return "boolean";
        case 2:
            return "int";
        case 3:
            return "float";
        case 4:
            return "String";
        case 5:
            return std::get<std::shared_ptr<JavaObjectState>>(value_)->class_name;
        default:
            return "null";
    }
}

AndroidJavaClass::AndroidJavaClass(AndroidBridge& /*bridge*/, const std::string& class_name)
    : name_(class_name) {
    if (!known_class(class_name)) {
        throw AndroidJavaError("java.lang.ClassNotFoundException: " + class_name);
    }
}

std::string AndroidJavaClass::get_static_string(const std::string& field) const {
    // Static fields exist for the intent class alone, so any field asked of the activity class
    // throws.
    if (name_ == kIntent) {
        auto it = intent_statics().find(field);
        if (it != intent_statics().end()) {
            return it->second;
        }
    }
    throw AndroidJavaError("java.lang.NoSuchFieldError: no static field " + field + " in class " +
                           name_);
}

AndroidJavaObject::AndroidJavaObject(AndroidBridge& bridge, const std::string& class_name,
                                     const std::vector<JavaValue>& args) {
    if (!known_class(class_name)) {
        throw AndroidJavaError("java.lang.ClassNotFoundException: " + class_name);
    }
    if (class_name != kIntent || !args.empty()) {
        no_method(class_name, "<init>", args);  // only Intent() can be made here
    }
    state_ = std::make_shared<JavaObjectState>();
    state_->class_name = class_name;
    state_->bridge = &bridge;
}

const std::string& AndroidJavaObject::class_name() const {
    return state_->class_name;
}

std::string AndroidJavaObject::string_field(const std::string& name) const {
    auto it = state_->strings.find(name);
    // An unset field reads as an empty string, so callers cannot tell it from one set to empty.
    return it != state_->strings.end() ? it->second : std::string();
}

std::string AndroidJavaObject::extra(const std::string& key) const {
    auto it = state_->extras.find(key);
    // The type test comes first because `as_string` throws on other types; an extra holding the
    // integer 3 therefore reads as empty.
    return it != state_->extras.end() && it->second.is_string() ? it->second.as_string()
                                                                : std::string();
}

JavaValue AndroidJavaObject::call(const std::string& method, const std::vector<JavaValue>& args) {
    JavaObjectState& s = *state_;
    if (s.class_name == kIntent) {
        if ((method == "setAction" || method == "setType") && args.size() == 1 &&
            args[0].is_string()) {
            // The keys "action" and "type" are the ones `AndroidBridge::start_activity` reads
            // through `string_field`, so the two places must agree.
            s.strings[method == "setAction" ? "action" : "type"] = args[0].as_string();
            // Returns a handle to this same intent, which lets setters be chained.
            return JavaValue(*this);
        }
        // Booleans, integers, floats and strings are accepted, and a second value under a key
        // replaces the first. Nulls and objects fall through to `no_method`.
        if (method == "putExtra" && args.size() == 2 && args[0].is_string() && !args[1].is_null() &&
            !args[1].is_object()) {
            s.extras[args[0].as_string()] = args[1];
            return JavaValue(*this);
        }
        if ((method == "getAction" || method == "getType") && args.empty()) {
            auto it = s.strings.find(method == "getAction" ? "action" : "type");
            // Here an unset field gives a null value, unlike `string_field`.
            return it != s.strings.end() ? JavaValue(it->second) : JavaValue();
        }
        if (method == "getStringExtra" && args.size() == 1 && args[0].is_string()) {
            auto it = s.extras.find(args[0].as_string());
            return it != s.extras.end() && it->second.is_string() ? it->second : JavaValue();
        }
    }
    // The order of the tests matters: `as_object` throws unless `is_object` has already held.
    if (s.class_name == kActivity && method == "startActivity" && args.size() == 1 &&
        args[0].is_object() && args[0].as_object().class_name() == kIntent) {
        s.bridge->start_activity(args[0].as_object());
        return {};
    }
    // Declared noreturn, so no return statement has to follow.
    no_method(s.class_name, method, args);
}

// Defined here because JavaObjectState is complete only in this source. Each call makes a fresh
// state tied to this bridge, going round the public constructor, which accepts only intents.
AndroidJavaObject AndroidBridge::current_activity() {
    auto state = std::make_shared<JavaObjectState>();
    state->class_name = kActivity;
    state->bridge = this;
    return AndroidJavaObject(state);
}

}  // namespace kb
