#pragma once
// Draws the user interface into the 2D canvas: every image and text label the UiSystem
// lists, back to front. Element rectangles are laid out in screen pixels; they are mapped
// onto the canvas so that the UI's screen covers the whole canvas (a 1280 x 720 screen maps
// one to one onto the reference canvas). Button backgrounds show whether they are held down
// (darker) or cannot be pressed (greyed and faded, with their labels faded too).
#include <memory>
#include <string>

namespace kb {

class Canvas2D;
class PixelImage;
class RenderSystem;
class UiSystem;

// Draws the UI as it stands now into `canvas`.
void draw_ui(const UiSystem& ui, Canvas2D& canvas);

// Adds an overlay that draws `ui` every frame; returns the overlay's id (for
// RenderSystem::remove_overlay). `ui` must outlive the overlay.
int attach_ui_drawing(RenderSystem& render, const UiSystem& ui);

// The picture drawn for a named sprite, or null when the name has none (the image is then
// a plain rectangle of its colour). Knows "steering_wheel" and the white icons "icon_pause",
// "icon_camera", "icon_pedal", "arrow_left" and "arrow_right", tinted by the image's colour.
std::shared_ptr<const PixelImage> ui_sprite(const std::string& name);

}  // namespace kb
