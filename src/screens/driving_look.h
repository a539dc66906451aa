#pragma once
// The one look of the driving screen: opaque dark controls with white icons and text, drawn
// darker while pressed (by a finger, a key or a pad). White on the slate face is about 13:1,
// on the green and red pedals over 6:1.
#include <string>

#include "engine/core/math_types.h"

namespace kb {

class Button;
class GameObject;
class Text;

inline const Vec4 kControlColor{0.13f, 0.16f, 0.2f, 1.0f};
inline const Vec4 kPedalColor{0.09f, 0.42f, 0.2f, 1.0f};
inline const Vec4 kBrakeColor{0.62f, 0.1f, 0.1f, 1.0f};
// The level's panels' buttons: white on a deep blue, about 7:1.
inline const Vec4 kPanelButtonColor{0.12f, 0.34f, 0.66f, 1.0f};
// Read-outs (speed, level, banners): white on a dark plate.
inline const Vec4 kPlateColor{0.07f, 0.09f, 0.12f, 0.92f};

// A white icon (a sprite the UI drawer makes) on a control; it does not catch pointers itself,
// so a press on it presses the control.
void add_icon(Button& button, const std::string& sprite, Vec2 offset, Vec2 size);

}  // namespace kb
