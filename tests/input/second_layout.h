#pragma once
// A second keyboard layout for tests, installed through the game's own seam: the French one,
// where the keys that a US keyboard calls Q, W, A, Z, M and ";" print A, Z, Q, W, "," and M.
// Installing it lasts while the object lives.
#include <map>
#include <memory>
#include <string>

#include "engine/input/key_layout.h"

namespace kb {

class FrenchLayout : public KeyboardLayout {
  public:
    std::string key_name(Scancode code) const override {
        const std::string position = scancode_name(code);
        const auto it = kSwapped.find(position);
        return it != kSwapped.end() ? it->second : position;
    }
    Scancode scancode_of(std::string_view name) const override {
        for (Scancode code = 1; code < kScancodeLimit; ++code) {
            const std::string own = key_name(code);
            if (!own.empty() && equal_ignoring_case(own, name)) {
                return code;
            }
        }
        return kNoScancode;
    }

  private:
    static bool equal_ignoring_case(const std::string& a, std::string_view b) {
        if (a.size() != b.size()) {
            return false;
        }
        for (std::size_t i = 0; i < a.size(); ++i) {
            if (std::tolower(static_cast<unsigned char>(a[i])) !=
                std::tolower(static_cast<unsigned char>(b[i]))) {
                return false;
            }
        }
        return true;
    }
    inline static const std::map<std::string, std::string> kSwapped{
        {"Q", "A"}, {"W", "Z"}, {"A", "Q"}, {"Z", "W"}, {"M", ","}, {";", "M"}};
};

// Puts the French layout in force for a scope.
struct FrenchLayoutInForce {
    FrenchLayoutInForce() { set_keyboard_layout(std::make_unique<FrenchLayout>()); }
    ~FrenchLayoutInForce() { set_keyboard_layout(nullptr); }
    FrenchLayoutInForce(const FrenchLayoutInForce&) = delete;
    FrenchLayoutInForce& operator=(const FrenchLayoutInForce&) = delete;
};

}  // namespace kb
