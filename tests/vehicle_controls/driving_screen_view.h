#pragma once
// What the player sees of the finish bay on the 1280 x 720 driving screen of the gameplay
// scene: where the bay's points show through the main camera and which element of the driving
// screen (a control, switch, read-out or plate) is drawn over a point of the screen.
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "engine/render/camera.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "level_play/level_complete.h"
#include "vehicle_controls/gameplay_fixture.h"

namespace kb::test {

class DrivingScreenView : public GameplayFixture {
  protected:
    static constexpr float kWidth = 1280.0f;
    static constexpr float kHeight = 720.0f;

    // The bay's centre and its four painted corners, on the ground.
    std::array<Vec3, 5> bay_points(int level) {
        const Transform& t = bay(level).transform();
        const Vec2 half = bay_half_size(level);
        return {t.position(), t.position() + t.rotation() * Vec3(-half.x, 0, -half.y),
                t.position() + t.rotation() * Vec3(-half.x, 0, half.y),
                t.position() + t.rotation() * Vec3(half.x, 0, -half.y),
                t.position() + t.rotation() * Vec3(half.x, 0, half.y)};
    }
    // The bay's centre and points every `step` metres round its painted outline.
    std::vector<Vec3> bay_outline(int level, float step = 0.25f) {
        const Transform& t = bay(level).transform();
        const Vec2 half = bay_half_size(level);
        std::vector<Vec3> points{t.position()};
        const std::array<Vec2, 5> corners = {Vec2(-half.x, -half.y), Vec2(half.x, -half.y),
                                             Vec2(half.x, half.y), Vec2(-half.x, half.y),
                                             Vec2(-half.x, -half.y)};
        for (std::size_t side = 0; side + 1 < corners.size(); ++side) {
            const Vec2 from = corners[side];
            const Vec2 to = corners[side + 1];
            const int steps = std::max(1, static_cast<int>(glm::length(to - from) / step));
            for (int i = 0; i < steps; ++i) {
                const Vec2 p = glm::mix(from, to, static_cast<float>(i) / steps);
                points.push_back(t.position() + t.rotation() * Vec3(p.x, 0, p.y));
            }
        }
        return points;
    }
    // The main camera's view and projection, as it stands now.
    Mat4 view_projection() {
        const Camera& camera = *object("MainCamera").get_component<Camera>();
        return camera.projection_matrix(kWidth / kHeight) * camera.view_matrix();
    }
    // Where a point of the world shows on the screen, or nothing when off it.
    std::optional<Vec2> on_screen(Vec3 point) { return on_screen(view_projection(), point); }
    static std::optional<Vec2> on_screen(const Mat4& view_projection, Vec3 point) {
        const Vec4 clip = view_projection * Vec4(point, 1.0f);
        if (clip.w <= 0.0f) {
            return std::nullopt;
        }
        const Vec2 ndc = Vec2(clip) / clip.w;
        if (std::abs(ndc.x) > 1.0f || std::abs(ndc.y) > 1.0f) {
            return std::nullopt;
        }
        return Vec2((ndc.x + 1.0f) * 0.5f * kWidth, (ndc.y + 1.0f) * 0.5f * kHeight);
    }
    // Every element drawn on the driving screen: each image or label that shows, but no
    // layer that covers the whole screen (the canvases, a fade that is clear).
    std::vector<const GameObject*> drawn_elements() {
        std::vector<const GameObject*> drawn;
        for (const auto& o : engine.objects()) {
            const RectTransform* rect = o->get_component<RectTransform>();
            if (rect == nullptr || !o->active_in_hierarchy()) {
                continue;
            }
            const Image* image = o->get_component<Image>();
            const Text* text = o->get_component<Text>();
            const bool shows = (image != nullptr && image->visible() && image->color.w > 0.05f) ||
                               (text != nullptr && text->visible() && !text->text().empty());
            const UiRect r = rect->screen_rect();
            const bool whole_screen = r.size.x >= kWidth - 1.0f && r.size.y >= kHeight - 1.0f;
            if (shows && !whole_screen) {
                drawn.push_back(o.get());
            }
        }
        return drawn;
    }
    // The element of `elements` drawn over `point`, or "" for none.
    static std::string element_over(const std::vector<const GameObject*>& elements, Vec2 point) {
        for (const GameObject* o : elements) {
            if (o->get_component<RectTransform>()->contains_screen_point(point)) {
                return o->name();
            }
        }
        return "";
    }
    std::string element_over(Vec2 point) { return element_over(drawn_elements(), point); }

  private:
    GameObject& bay(int level) {
        return *object("Level" + std::to_string(level)).find_descendant("FinishBay");
    }
    Vec2 bay_half_size(int level) {
        return bay(level).find_child("Finish")->get_component<LevelComplete>()->bay_size * 0.5f;
    }
};

}  // namespace kb::test
