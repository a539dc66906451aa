#pragma once
// How finely the renderer draws, so that a software rasteriser or a phone holds its frame
// rate: smoothed edges, the shadow lookup, the shadow map's size and the resolution of the
// 3D view (scaled up under a full-resolution interface).
#include <optional>
#include <string>

namespace kb {

enum class QualityLevel { Low, Medium, High };

struct RenderQuality {
    QualityLevel level = QualityLevel::High;
    int samples = 4;  // samples per pixel of the 3D view (0: no smoothing)
    // Filtered shadow lookups a pixel: 4, or 1 with the cheap path (lighting at the vertices).
    int shadow_taps = 4;
    int shadow_map_size = 1024;  // texels a side
    // Frames one drawing of the shadow map serves (1: drawn every frame). Lying still, the
    // scenery's shadows stay where they are; a moving car's lags that many frames at most.
    int shadow_interval = 1;
    float scene_scale = 1.0f;  // 3D view resolution against the window's
    // An edge-smoothing pass over the 3D view where it has no samples to smooth its edges.
    bool smooth_edges = false;
};

RenderQuality quality_settings(QualityLevel level);
const char* quality_name(QualityLevel level);
// "low", "medium" or "high"; nothing for anything else.
std::optional<QualityLevel> parse_quality_level(const std::string& name);
// Whether the GL renderer string names a rasteriser that draws on the CPU.
bool is_software_renderer(const std::string& renderer);
// The level for a setting of "low", "medium", "high" or "auto" (low on a software
// rasteriser, high on a graphics card).
QualityLevel choose_quality(const std::string& setting, const std::string& renderer);

}  // namespace kb
