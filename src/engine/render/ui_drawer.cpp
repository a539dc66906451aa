#include "engine/render/ui_drawer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>

#include "engine/core/game_object.h"
#include "engine/render/canvas_2d.h"
#include "engine/render/pixel_image.h"
#include "engine/render/render_system.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_system.h"

namespace kb {

namespace {

constexpr float kButtonCornerRadius = 14.0f;  // reference units
constexpr float kPressedShade = 0.72f;
constexpr float kDisabledAlpha = 0.5f;
constexpr float kHoverLift = 1.18f;
// The focus ring: a bright frame this far outside the element, this thick (reference units).
constexpr float kRingGap = 8.0f;
constexpr float kRingWidth = 4.0f;
const Vec4 kRingColor{1.0f, 0.86f, 0.2f, 1.0f};

// A steering wheel seen from the driver's seat: a thick rim, a hub and three spokes (left,
// right and down), white so the image's colour tints it. Edges are smoothed over a pixel.
std::shared_ptr<const PixelImage> make_steering_wheel(int size) {
    auto img = std::make_shared<PixelImage>(size, size, Rgba8{0, 0, 0, 0});
    const float c = 0.5f * static_cast<float>(size);
    const float rim_outer = 0.48f * static_cast<float>(size);
    const float rim_inner = 0.36f * static_cast<float>(size);
    const float hub = 0.12f * static_cast<float>(size);
    const float spoke_half = 0.05f * static_cast<float>(size);
    const auto cover = [](float d) { return std::clamp(0.5f - d, 0.0f, 1.0f); };
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const float dx = static_cast<float>(x) + 0.5f - c;
            const float dy = c - (static_cast<float>(y) + 0.5f);  // up is positive
            const float r = std::hypot(dx, dy);
            float a = cover(std::max(r - rim_outer, rim_inner - r));  // rim
            a = std::max(a, cover(r - hub));                          // hub
            if (r < rim_inner + 1.0f) {
                // Spokes to the left and right at the hub's height, and one straight down.
                a = std::max(a, cover(std::abs(dy) - spoke_half));
                if (dy < 0.0f) {
                    a = std::max(a, cover(std::abs(dx) - spoke_half));
                }
            }
            const float rim_shade = r > rim_inner ? 1.0f : 0.85f;
            const auto v = static_cast<std::uint8_t>(std::lround(255.0f * rim_shade));
            img->at(x, y) = {v, v, v, static_cast<std::uint8_t>(std::lround(255.0f * a))};
        }
    }
    return img;
}

// A white shape on a clear square, from its signed distance in pixels (negative inside),
// with its edge smoothed over a pixel. `shape` takes a point in -1..1 (y up) and the size of
// one pixel in those units.
template <typename Shape>
std::shared_ptr<const PixelImage> make_icon(int size, Shape shape) {
    auto img = std::make_shared<PixelImage>(size, size, Rgba8{0, 0, 0, 0});
    const float px = 2.0f / static_cast<float>(size);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const Vec2 p{(static_cast<float>(x) + 0.5f) * px - 1.0f,
                         1.0f - (static_cast<float>(y) + 0.5f) * px};
            const float a = std::clamp(0.5f - shape(p) / px, 0.0f, 1.0f);
            img->at(x, y) = {255, 255, 255, static_cast<std::uint8_t>(std::lround(255.0f * a))};
        }
    }
    return img;
}

float box_distance(Vec2 p, Vec2 centre, Vec2 half) {
    const Vec2 d = glm::abs(p - centre) - half;
    return glm::length(glm::max(d, Vec2(0.0f))) + std::min(std::max(d.x, d.y), 0.0f);
}

float circle_distance(Vec2 p, Vec2 centre, float r) {
    return glm::length(p - centre) - r;
}

// A triangle pointing right, its tip at x = 0.55, as the distance to its three edges.
float arrow_distance(Vec2 p) {
    const Vec2 n1 = glm::normalize(Vec2(0.6f, 1.0f));
    const Vec2 n2 = glm::normalize(Vec2(0.6f, -1.0f));
    const Vec2 tip{0.55f, 0.0f};
    return std::max({-0.45f - p.x, glm::dot(p - tip, n1), glm::dot(p - tip, n2)});
}

std::shared_ptr<const PixelImage> make_named_icon(const std::string& name) {
    constexpr int kSize = 96;
    if (name == "icon_pause") {
        return make_icon(kSize, [](Vec2 p) {
            return std::min(box_distance(p, {-0.28f, 0.0f}, {0.13f, 0.5f}),
                            box_distance(p, {0.28f, 0.0f}, {0.13f, 0.5f}));
        });
    }
    if (name == "icon_camera") {
        // A camera body with a ring lens and a viewfinder bump on top.
        return make_icon(kSize, [](Vec2 p) {
            const float body = std::min(box_distance(p, {0.0f, -0.08f}, {0.7f, 0.42f}) - 0.08f,
                                        box_distance(p, {-0.3f, 0.42f}, {0.2f, 0.12f}));
            const Vec2 lens{0.0f, -0.08f};
            const float cut = std::max(body, -circle_distance(p, lens, 0.3f));
            return std::min(cut, circle_distance(p, lens, 0.17f));
        });
    }
    if (name == "arrow_right") {
        return make_icon(kSize, [](Vec2 p) { return arrow_distance(p); });
    }
    if (name == "arrow_left") {
        return make_icon(kSize, [](Vec2 p) { return arrow_distance({-p.x, p.y}); });
    }
    if (name == "icon_pedal") {
        // A pedal pad with grooves, seen from the driver's seat.
        return make_icon(kSize, [](Vec2 p) {
            float d = box_distance(p, {0.0f, 0.0f}, {0.42f, 0.62f}) - 0.12f;
            for (float y : {-0.3f, 0.0f, 0.3f}) {
                d = std::max(d, -box_distance(p, {0.0f, y}, {0.3f, 0.045f}));
            }
            return d;
        });
    }
    return nullptr;
}

// The button an element belongs to: on its own object (the background) or on its parent
// (the label).
const Button* owning_button(const Graphic& g) {
    const GameObject& o = g.game_object();
    if (const Button* b = o.get_component<Button>()) {
        return b;
    }
    return o.parent() != nullptr ? o.parent()->get_component<Button>() : nullptr;
}

Vec4 button_color(Vec4 color, const Button& button, bool background, bool hovered) {
    if (!button.interactable()) {
        if (background) {
            const float grey = 0.3f * color.x + 0.59f * color.y + 0.11f * color.z;
            color = Vec4(glm::mix(Vec3(color), Vec3(grey), 0.8f), color.w);
        }
        color.w *= kDisabledAlpha;
    } else if (background && button.is_pressed()) {
        color = Vec4(Vec3(color) * kPressedShade, color.w);
    } else if (background && hovered) {
        color = Vec4(glm::min(Vec3(color) * kHoverLift + Vec3(0.04f), Vec3(1.0f)), color.w);
    }
    return color;
}

}  // namespace

namespace {

TextAlign canvas_align(LabelAlign align) {
    switch (align) {
        case LabelAlign::Left:
            return TextAlign::MiddleLeft;
        case LabelAlign::Right:
            return TextAlign::MiddleRight;
        case LabelAlign::Center:
            break;
    }
    return TextAlign::MiddleCenter;
}

// Screen pixels of the UI to canvas units: the UI's screen spans the whole canvas.
struct ScreenToCanvas {
    Vec2 factor{1.0f};
    float uniform = 1.0f;    // for sizes: font sizes, corner radii
    float reference = 1.0f;  // UI reference units to canvas units

    Vec2 point(Vec2 screen) const { return screen * factor; }
};

ScreenToCanvas mapping(const UiSystem& ui, const Canvas2D& canvas) {
    ScreenToCanvas m;
    const Vec2 screen = ui.screen_size();
    if (screen.x > 0.0f && screen.y > 0.0f) {
        m.factor = canvas.size() / screen;
    }
    m.uniform = std::sqrt(m.factor.x * m.factor.y);
    m.reference = ui.canvas_scale() * m.uniform;
    return m;
}

void draw_image(const Image& image, const RectTransform& rt, const ScreenToCanvas& m,
                const GameObject* hovered, Canvas2D& canvas) {
    // Corners: bottom-left, top-left, top-right, bottom-right, turned with the element.
    const std::array<Vec2, 4> sc = rt.screen_corners();
    const Vec2 bl = m.point(sc[0]);
    const Vec2 tl = m.point(sc[1]);
    const Vec2 tr = m.point(sc[2]);
    const Vec2 br = m.point(sc[3]);
    const Vec2 across = br - bl;
    const float width = glm::length(across);
    const float height = glm::length(tl - bl);
    if (!(width > 0.0f && height > 0.0f) || !std::isfinite(width + height)) {
        return;
    }
    const Vec2 center = (bl + tl + tr + br) * 0.25f;
    QuadStyle style;
    style.color = image.color;
    style.rotation = glm::degrees(std::atan2(across.y, across.x));
    style.texture = ui_sprite(image.sprite);
    if (const Button* button = owning_button(image)) {
        style.color = button_color(style.color, *button, true, hovered == &button->game_object());
        if (!style.texture) {
            style.corner_radius = kButtonCornerRadius * m.reference;
        }
    }
    canvas.draw_rect({center.x - 0.5f * width, center.y - 0.5f * height, width, height}, style);
    if (const Slider* slider = image.game_object().get_component<Slider>()) {
        // The part of the track up to the value, and a handle at the value.
        const float f = std::clamp(slider->normalized_value(), 0.0f, 1.0f);
        const float left = center.x - 0.5f * width;
        const float alpha = slider->interactable ? 1.0f : 0.5f;
        QuadStyle fill;
        fill.color = Vec4(0.95f, 0.62f, 0.12f, alpha);
        fill.corner_radius = 0.25f * height;
        canvas.draw_rect({left, center.y - 0.25f * height, width * f, 0.5f * height}, fill);
        QuadStyle handle;
        handle.color = Vec4(1.0f, 1.0f, 1.0f, alpha);
        handle.corner_radius = 0.5f * height;
        canvas.draw_rect(
            {left + width * f - 0.5f * height, center.y - 0.5f * height, height, height}, handle);
    }
}

void draw_label(const Text& text, const RectTransform& rt, const ScreenToCanvas& m,
                Canvas2D& canvas) {
    if (text.text().empty() || text.font_size <= 0) {
        return;
    }
    const UiRect r = rt.screen_rect();
    const Vec2 min = m.point(r.min);
    const Vec2 size = m.point(r.size);
    TextStyle style;
    style.size = static_cast<float>(text.font_size) * m.reference;
    style.color = text.color;
    style.align = canvas_align(text.alignment);
    style.weight = text.bold ? FontWeight::Bold : FontWeight::Regular;
    style.wrap = size.x > 0.0f;
    if (const Button* button = owning_button(text)) {
        style.color = button_color(style.color, *button, false, false);
    }
    canvas.draw_text(text.text(), {min.x, min.y, size.x, size.y}, style);
}

// A frame round the focused element, outside its edges so it never covers the caption.
void draw_focus_ring(const GameObject& focused, const ScreenToCanvas& m, Canvas2D& canvas) {
    const RectTransform* rt = focused.get_component<RectTransform>();
    if (rt == nullptr) {
        return;
    }
    const UiRect r = rt->screen_rect();
    const Vec2 min = m.point(r.min);
    const Vec2 size = m.point(r.size);
    const float gap = kRingGap * m.reference;
    const float w = kRingWidth * m.reference;
    if (!(size.x > 0.0f && size.y > 0.0f) || !std::isfinite(size.x + size.y + gap + w)) {
        return;
    }
    const float x0 = min.x - gap - w;
    const float y0 = min.y - gap - w;
    const float outer_w = size.x + 2.0f * (gap + w);
    const float outer_h = size.y + 2.0f * (gap + w);
    canvas.draw_rect({x0, y0, outer_w, w}, kRingColor);                               // bottom
    canvas.draw_rect({x0, y0 + outer_h - w, outer_w, w}, kRingColor);                 // top
    canvas.draw_rect({x0, y0 + w, w, outer_h - 2.0f * w}, kRingColor);                // left
    canvas.draw_rect({x0 + outer_w - w, y0 + w, w, outer_h - 2.0f * w}, kRingColor);  // right
}

}  // namespace

std::shared_ptr<const PixelImage> ui_sprite(const std::string& name) {
    if (name == "steering_wheel") {
        static const std::shared_ptr<const PixelImage> wheel = make_steering_wheel(128);
        return wheel;
    }
    // Icons are made once each, on first use.
    static std::map<std::string, std::shared_ptr<const PixelImage>> icons;
    const auto found = icons.find(name);
    if (found != icons.end()) {
        return found->second;
    }
    std::shared_ptr<const PixelImage> icon = make_named_icon(name);
    if (icon) {
        icons.emplace(name, icon);
    }
    return icon;
}

// Sizes (fonts, corners, the ring) follow the scale of the element's own canvas.
ScreenToCanvas mapping_for(const UiSystem& ui, const ScreenToCanvas& m, const GameObject& o) {
    ScreenToCanvas own = m;
    own.reference = ui.canvas_scale(root_canvas(o)) * m.uniform;
    return own;
}

void draw_ui(const UiSystem& ui, Canvas2D& canvas) {
    const ScreenToCanvas screen = mapping(ui, canvas);
    for (const Graphic* g : ui.draw_list()) {
        const RectTransform* rt = g->rect_transform();
        if (rt == nullptr) {
            continue;  // not laid out: nowhere to draw it
        }
        const ScreenToCanvas m = mapping_for(ui, screen, g->game_object());
        if (const auto* image = dynamic_cast<const Image*>(g)) {
            draw_image(*image, *rt, m, ui.hovered(), canvas);
        } else if (const auto* text = dynamic_cast<const Text*>(g)) {
            draw_label(*text, *rt, m, canvas);
        }
    }
    if (const GameObject* focused = ui.focused(); focused != nullptr && ui.focus_ring_visible()) {
        draw_focus_ring(*focused, mapping_for(ui, screen, *focused), canvas);
    }
}

int attach_ui_drawing(RenderSystem& render, const UiSystem& ui) {
    return render.add_overlay([&ui](Canvas2D& canvas) { draw_ui(ui, canvas); });
}

}  // namespace kb
