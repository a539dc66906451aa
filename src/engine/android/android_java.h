#pragma once
// The desktop stand-in for the bridge to the Android runtime: Java classes by name, objects
// made with a constructor, static fields and method calls. It knows the few pieces the share
// button uses, android.content.Intent and the current activity's startActivity; any other
// class, field, constructor or method fails with an AndroidJavaError, as the bridge does off
// the device.
//
//   AndroidJavaClass intent_class(bridge, "android.content.Intent");
//   AndroidJavaObject intent(bridge, "android.content.Intent");
//   intent.call("setAction", {intent_class.get_static_string("ACTION_SEND")});
//   intent.call("setType", {"text/plain"});
//   intent.call("putExtra", {intent_class.get_static_string("EXTRA_TEXT"), link});
//   bridge.current_activity().call("startActivity", {intent});
#include <cstdint>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

namespace kb {

class AndroidBridge;
class AndroidJavaObject;

class AndroidJavaError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

struct JavaObjectState;

// A value passed to or returned from Java.
class JavaValue {
  public:
    JavaValue() = default;
    JavaValue(bool v) : value_(v) {}
    JavaValue(std::int32_t v) : value_(v) {}
    JavaValue(float v) : value_(v) {}
    JavaValue(std::string v) : value_(std::move(v)) {}
    JavaValue(const char* v) : value_(std::string(v)) {}
    JavaValue(const AndroidJavaObject& object);

    bool is_null() const { return std::holds_alternative<std::monostate>(value_); }
    bool is_string() const { return std::holds_alternative<std::string>(value_); }
    bool is_object() const {
        return std::holds_alternative<std::shared_ptr<JavaObjectState>>(value_);
    }
    // Throw AndroidJavaError when the value is of another type.
    const std::string& as_string() const;
    AndroidJavaObject as_object() const;
    // "String", "int", "boolean", "float", an object's class name, or "null".
    std::string type_name() const;

  private:
    friend class AndroidJavaObject;
    std::variant<std::monostate, bool, std::int32_t, float, std::string,
                 std::shared_ptr<JavaObjectState>>
        value_;
};

class AndroidJavaClass {
  public:
    // Throws AndroidJavaError for a class the bridge does not know.
    AndroidJavaClass(AndroidBridge& bridge, const std::string& class_name);
    const std::string& name() const { return name_; }
    // A static String field; throws AndroidJavaError for an unknown field.
    std::string get_static_string(const std::string& field) const;

  private:
    std::string name_;
};

class AndroidJavaObject {
  public:
    // A new object of a known class; throws AndroidJavaError for an unknown class or a
    // constructor that does not exist.
    AndroidJavaObject(AndroidBridge& bridge, const std::string& class_name,
                      const std::vector<JavaValue>& args = {});

    const std::string& class_name() const;
    // Calls a method; returns what it returns (a null value for void). Throws
    // AndroidJavaError for an unknown method or arguments it does not take.
    JavaValue call(const std::string& method, const std::vector<JavaValue>& args = {});

    // Intent contents, for the activity and for tests.
    std::string string_field(const std::string& name) const;
    std::string extra(const std::string& key) const;

  private:
    friend class AndroidBridge;
    friend class JavaValue;
    explicit AndroidJavaObject(std::shared_ptr<JavaObjectState> state) : state_(std::move(state)) {}
    std::shared_ptr<JavaObjectState> state_;
};

}  // namespace kb
