#include "engine/render/render_quality.h"

#include <algorithm>
#include <cctype>

namespace kb {

RenderQuality quality_settings(QualityLevel level) {
    RenderQuality q;
    q.level = level;
    switch (level) {
        case QualityLevel::High:
            break;
        case QualityLevel::Medium:
            // No samples; the edge-smoothing pass softens the stair-steps instead.
            q.samples = 0;
            q.smooth_edges = true;
            break;
        case QualityLevel::Low:
            // The cheap path (sun and ambient light at the vertices, no highlight), one
            // hardware-filtered shadow lookup on a smaller map, no smoothing, and the 3D view at
            // three quarters of the window's resolution (a little over half the pixels).
            q.samples = 0;
            q.shadow_taps = 1;
            q.shadow_map_size = 512;
            // The map drawn every other frame: drawing it ends each frame's work on the
            // rasteriser's threads early, as the lit pass has to wait for it.
            q.shadow_interval = 2;
            q.scene_scale = 0.75f;
            break;
    }
    return q;
}

const char* quality_name(QualityLevel level) {
    switch (level) {
        case QualityLevel::Low:
            return "low";
        case QualityLevel::Medium:
            return "medium";
        case QualityLevel::High:
            return "high";
    }
    return "high";
}

std::optional<QualityLevel> parse_quality_level(const std::string& name) {
    for (QualityLevel level : {QualityLevel::Low, QualityLevel::Medium, QualityLevel::High}) {
        if (name == quality_name(level)) {
            return level;
        }
    }
    return std::nullopt;
}

bool is_software_renderer(const std::string& renderer) {
    std::string lower = renderer;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    for (const char* name : {"llvmpipe", "softpipe", "swiftshader", "software", "swrast"}) {
        if (lower.find(name) != std::string::npos) {
            return true;
        }
    }
    return false;
}

QualityLevel choose_quality(const std::string& setting, const std::string& renderer) {
    if (const auto level = parse_quality_level(setting)) {
        return *level;
    }
    return is_software_renderer(renderer) ? QualityLevel::Low : QualityLevel::High;
}

}  // namespace kb
