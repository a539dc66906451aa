#pragma once
// The touch orbit camera: one finger dragged inside a region in the upper middle of the screen
// turns the camera round its target, easing in over half a second after each touch begins;
// two fingers, the second inside that region, pinch it closer or farther between its limits.
#include "engine/core/component.h"
#include "engine/core/math_types.h"
#include "engine/core/ref.h"
#include "engine/ui/rect_transform.h"

namespace kb {

class OrbitCamera : public Component {
    KB_COMPONENT(OrbitCamera)
  public:
    enum class ZoomMethod : std::int32_t { PinchZoom = 1, SlideZoom = 2 };

    Ref<GameObject> m_Target;  // the object tagged "Player" when unset at start
    float m_MinDistance = 5.0f;
    float m_MaxDistance = 25.0f;
    UiRect rectTouch;  // x, y, width, height in screen pixels; set at start
    float m_XSpeed = 250.0f;
    float m_YSpeed = 120.0f;
    float m_ZoomSpeed = 5.0f;
    bool m_ZoomInvert = false;
    float m_YMinLimit = -20.0f;
    float m_YMaxLimit = 70.0f;
    float m_OrbitSpeedMultiplier = 2.0f;
    ZoomMethod m_ZoomMethod = ZoomMethod::PinchZoom;
    // Kept for the scene; nothing uses them.
    bool isOrbitTouch = false;
    bool m_XInvert = false;
    bool m_YInvert = false;

    void start() override;
    void update() override;

    void SetZoomMethod(ZoomMethod method) { m_ZoomMethod = method; }
    static float ClampAngle(float angle, float min, float max);

    float distance() const { return m_Distance; }
    float yaw() const { return m_X; }
    float pitch() const { return m_Y; }
    float ease_in() const { return m_OrbitSpeedDelayTime; }

  private:
    void UpdatePosition();
    bool inside(const Vec2& p) const;

    float m_Distance = 10.0f;
    float m_X = 0.0f;
    float m_Y = 0.0f;
    float m_OrbitSpeedDelayTime = 0.0f;
    Vec2 m_CurrTouch1{0.0f}, m_LastTouch1{0.0f};
    Vec2 m_CurrTouch2{0.0f}, m_LastTouch2{0.0f};
    float m_CurrDist = 0.0f;
    float m_LastDist = 0.0f;
    bool temp = false;
};

}  // namespace kb
