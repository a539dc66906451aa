/*
 * Turns anchors, pivot and size into a rectangle, and the chain of parents into a matrix from
 * element to screen. Sizes are found through parent_frame and rect, which climb to the canvas;
 * positions go through sync, which reconciles the anchored position with the Transform before
 * either is used. Corners, bounds and hit tests all build on local_to_screen, which syncs first.
 */
#include "engine/ui/rect_transform.h"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/ui/canvas.h"
#include "engine/ui/ui_system.h"

namespace kb {

namespace {

glm::mat3 translate2(Vec2 t) {
    glm::mat3 m(1.0f);
    m[2] = glm::vec3(t, 1.0f);
    return m;
}

// Columns are the images of the x and y axes, scaled first and then turned: at 90 degrees with
// scale (2, 1), the point (1, 0) goes to (0, 2).
glm::mat3 rotate_scale2(float radians, Vec2 scale) {
    const float c = std::cos(radians);
    const float s = std::sin(radians);
    glm::mat3 m(1.0f);
    m[0] = glm::vec3(c * scale.x, s * scale.x, 0.0f);
    m[1] = glm::vec3(-s * scale.y, c * scale.y, 0.0f);
    return m;
}

}  // namespace

KB_REGISTER_COMPONENT(RectTransform) {
    c.field(
         "anchoredPosition",
         [](const RectTransform& r) {
             const Vec2 p = r.anchored_position();
             return format_float(p.x) + " " + format_float(p.y);
         },
         [](RectTransform& r, const std::string& text) {
             const Vec3 v = parse_vec3_text(text + " 0");
             r.set_anchored_position(Vec2(v.x, v.y));
         })
        .field(
            "rotation", [](const RectTransform& r) { return format_float(r.rotation_degrees()); },
            [](RectTransform& r, const std::string& text) {
                r.set_rotation_degrees(parse_float_text(text));
            });
}

RectTransform* RectTransform::parent_rect() const {
    GameObject* parent = game_object().parent();
    return parent != nullptr ? parent->get_component<RectTransform>() : nullptr;
}

// A parent's frame has its pivot at the origin, so its minimum is usually negative; the canvas
// frame starts at zero.
UiRect RectTransform::parent_frame() const {
    if (RectTransform* p = parent_rect()) {
        return p->rect();
    }
    // A top element lays out on the canvas: the screen in reference units, from its
    // bottom-left corner.
    const UiSystem* ui = engine().system<UiSystem>();
    return UiRect{Vec2(0.0f), ui != nullptr ? ui->canvas_size(game_object().get_component<Canvas>())
                                            : UiSystem::kReferenceSize};
}

// In a 200 x 100 parent with a centred pivot the frame starts at (-100, -50), so both anchors at
// (1, 1) give (100, 50). With separate anchors, the element's pivot picks the point between them.
Vec2 RectTransform::anchor_reference() const {
    const UiRect frame = parent_frame();
    const Vec2 lo = frame.min + anchor_min * frame.size;
    const Vec2 hi = frame.min + anchor_max * frame.size;
    return lo + (hi - lo) * pivot;
}

void RectTransform::sync() const {
    Transform& t = game_object().transform();
    const Vec3 local = t.local_position();
    const Vec2 reference = anchor_reference();
    // A position other than the last one written here means the Transform was moved from outside,
    // and that move wins. Otherwise the anchored position stands and follows the reference: if
    // that goes from 640 to 800 with an offset of 10, the local x goes from 650 to 810.
    if (Vec2(local) != pushed_local_) {
        anchored_ = Vec2(local) - reference;  // the game moved the Transform itself
    }
    const Vec2 wanted = reference + anchored_;
    if (Vec2(local) != wanted) {
        t.set_local_position(Vec3(wanted, local.z));
    }
    pushed_local_ = wanted;
}

Vec2 RectTransform::anchored_position() const {
    sync();
    return anchored_;
}

void RectTransform::set_anchored_position(Vec2 position) {
    // Absorbs any outside move first; otherwise the second sync would take it for a newer one and
    // overwrite the position just set.
    sync();
    anchored_ = position;
    sync();
}

void RectTransform::place(Vec2 anchor, Vec2 position, Vec2 size) {
    sync();
    anchor_min = anchor_max = pivot = anchor;
    size_delta = size;
    anchored_ = position;
    sync();
}

void RectTransform::stretch(float inset) {
    sync();
    anchor_min = Vec2(0.0f);
    anchor_max = Vec2(1.0f);
    pivot = Vec2(0.5f);
    // The inset comes off both sides: 10 in a 400 wide parent leaves 380.
    size_delta = Vec2(-2.0f * inset);
    anchored_ = Vec2(0.0f);
    sync();
}

// Measured from where the x axis points, so the result lies within -180 to 180: an angle set as
// 270 reads back as -90.
float RectTransform::rotation_degrees() const {
    const Vec3 x_axis = game_object().transform().local_rotation() * Vec3(1, 0, 0);
    return glm::degrees(std::atan2(x_axis.y, x_axis.x));
}

void RectTransform::set_rotation_degrees(float degrees) {
    game_object().transform().set_local_euler_angles(Vec3(0.0f, 0.0f, degrees));
}

UiRect RectTransform::rect() const {
    const UiRect frame = parent_frame();
    const Vec2 size = (anchor_max - anchor_min) * frame.size + size_delta;
    // Puts the pivot at the origin: a width of 380 with pivot 0.5 runs from -190 to 190.
    return UiRect{-pivot * size, size};
}

glm::mat3 RectTransform::local_to_screen() const {
    sync();
    glm::mat3 parent;
    if (RectTransform* p = parent_rect()) {
        parent = p->local_to_screen();
    } else {
        // The canvas scale enters only at the top element; descendants inherit it through the
        // parent matrix.
        const UiSystem* ui = engine().system<UiSystem>();
        const float s =
            ui != nullptr ? ui->canvas_scale(game_object().get_component<Canvas>()) : 1.0f;
        parent = glm::mat3(1.0f);
        parent[0][0] = s;
        parent[1][1] = s;
    }
    const Vec3 scale = game_object().transform().local_scale();
    // Applied right to left: scale and turn about the pivot, move to the local position, then the
    // parent's matrix.
    return parent * translate2(Vec2(game_object().transform().local_position())) *
           rotate_scale2(glm::radians(rotation_degrees()), Vec2(scale.x, scale.y));
}

std::array<Vec2, 4> RectTransform::screen_corners() const {
    const glm::mat3 m = local_to_screen();
    const UiRect r = rect();
    const Vec2 lo = r.min;
    const Vec2 hi = r.max();
    const auto at = [&](Vec2 p) { return Vec2(m * glm::vec3(p, 1.0f)); };
    return {at(lo), at(Vec2(lo.x, hi.y)), at(hi), at(Vec2(hi.x, lo.y))};
}

// A turned element gets a larger box than its own size: a 100 unit square at 45 degrees and scale
// 1 spans about 141 each way.
UiRect RectTransform::screen_rect() const {
    const auto corners = screen_corners();
    Vec2 lo = corners[0];
    Vec2 hi = corners[0];
    for (const Vec2& p : corners) {
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
    }
    return UiRect{lo, hi - lo};
}

Vec2 RectTransform::screen_to_local(Vec2 screen) const {
    const glm::mat3 m = local_to_screen();
    if (std::fabs(glm::determinant(m)) < 1e-12f) {
        // Comparisons with NaN are false, so UiRect::contains rejects the point, and a singular
        // matrix is never inverted.
        return Vec2(std::nanf(""));  // scaled to nothing: no point is inside
    }
    return Vec2(glm::inverse(m) * glm::vec3(screen, 1.0f));
}

}  // namespace kb
