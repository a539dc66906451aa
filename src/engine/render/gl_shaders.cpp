#include "engine/render/gl_shaders.h"

namespace kb::shaders {

// Every body below follows the prelude of the context's shading language (GLSL 3.30 core or
// GLSL ES 3.00), so it keeps to what both accept: explicit float literals, no implicit
// conversions, declared outputs.
//
// The scene shaders are compiled in variants: the program text follows a header that
// defines TEXTURED (0 or 1), SHADOWS (0 or 1), SHADOW_TAPS (1 or 4), LIGHTS (the number of
// point-light slots) and VERTEX_LIGHTING (0 or 1). VERTEX_LIGHTING is the cheap path of the
// lowest quality: the sun's diffuse light and the ambient light are worked out at the
// vertices and interpolated (exact on flat faces, which most of the scene is), there is no
// highlight, and the lamps fall off with distance alone; a pixel is left one texture lookup,
// one shadow lookup, the lamps' distances and the fog.
// Branches and loops of unknown length cost a software rasteriser dearly; fixed variants
// keep every pixel's work straight-line.
const char* const kSceneVertex = R"(
layout(location = 0) in vec3 a_position;  // the mesh's own
layout(location = 1) in vec3 a_normal;    // the mesh's own
layout(location = 2) in vec2 a_uv;
// Per instance: its look and its placement.
layout(location = 3) in vec4 a_color;
layout(location = 4) in vec3 a_emission;
layout(location = 5) in vec2 a_surface;   // highlight, flags (1 lit, 2 receives shadows)
layout(location = 6) in mat4 a_model;
layout(location = 10) in mat3 a_normal_matrix;
layout(location = 13) in vec2 a_uv_scale;
uniform mat4 u_view_projection;
uniform mat4 u_shadow_matrix;
#if VERTEX_LIGHTING
uniform vec3 u_sun_direction;
uniform vec3 u_sun_color;
uniform vec3 u_ambient_sky;
uniform vec3 u_ambient_ground;
out vec3 v_ambient;  // the ambient light at the vertex
out vec3 v_sunlit;   // the sun's diffuse light at the vertex, before its shadow
#endif
out vec3 v_world;
out vec3 v_normal;
out vec2 v_uv;
out vec3 v_shadow;
out vec4 v_color;
out vec3 v_emission;
flat out vec3 v_surface;  // highlight, lit, receives shadows
void main() {
    vec3 world = (a_model * vec4(a_position, 1.0)).xyz;
    vec3 n = a_normal_matrix * a_normal;
    float len = length(n);
    n = len > 0.0 ? n / len : vec3(0.0, 1.0, 0.0);
    v_world = world;
    v_normal = n;
    v_uv = vec2(a_uv.x, 1.0 - a_uv.y) * a_uv_scale;
    v_color = a_color;
    v_emission = a_emission;
    int flags = int(a_surface.y + 0.5);
    v_surface = vec3(a_surface.x, float(flags & 1), float((flags & 2) >> 1));
    // Sampled a little off the surface along its normal, against shadow acne. The shadow
    // projection is orthographic: no division is needed.
    v_shadow = (u_shadow_matrix * vec4(world + n * 0.04, 1.0)).xyz;
#if VERTEX_LIGHTING
    v_ambient = mix(u_ambient_ground, u_ambient_sky, 0.5 + 0.5 * n.y);
    v_sunlit = u_sun_color * max(dot(n, -u_sun_direction), 0.0);
#endif
    gl_Position = u_view_projection * vec4(world, 1.0);
}
)";

const char* const kSceneFragment = R"(
in vec3 v_world;
in vec3 v_normal;
in vec2 v_uv;
in vec3 v_shadow;
in vec4 v_color;
in vec3 v_emission;
flat in vec3 v_surface;
#if VERTEX_LIGHTING
in vec3 v_ambient;
in vec3 v_sunlit;
#endif
uniform sampler2D u_texture;
uniform vec3 u_sun_direction;
uniform vec3 u_sun_color;
uniform vec3 u_ambient_sky;
uniform vec3 u_ambient_ground;
uniform sampler2DShadow u_shadow_map;
uniform float u_shadow_texel;
#if LIGHTS > 0
uniform vec3 u_light_position[LIGHTS];
uniform vec3 u_light_color[LIGHTS];  // black in unused slots
uniform float u_light_range[LIGHTS];
#endif
uniform vec3 u_camera_position;
uniform vec3 u_fog_color;
uniform vec2 u_fog_range;
layout(location = 0) out vec4 frag_color;

float sun_visibility() {
#if SHADOWS
    vec3 p = v_shadow - vec3(0.0, 0.0, 0.0008);
    // Outside the map (across its sides, or beyond its far depth) nothing is in shadow. The
    // map clamps to its edge texels, so this is decided here, the same on every context.
    float outside = 1.0 - step(0.0, p.x) * step(p.x, 1.0) * step(0.0, p.y) * step(p.y, 1.0) *
                              step(p.z, 1.0);
#if SHADOW_TAPS == 1
    // One lookup, filtered 2 x 2 by the hardware comparison.
    float visible = texture(u_shadow_map, p);
#else
    // Four taps half a texel apart, each filtered by the hardware comparison: a soft edge
    // for the cost of one 3 x 3 filter.
    float h = 0.5 * u_shadow_texel;
    float sum = texture(u_shadow_map, vec3(p.xy + vec2(-h, -h), p.z));
    sum += texture(u_shadow_map, vec3(p.xy + vec2(h, -h), p.z));
    sum += texture(u_shadow_map, vec3(p.xy + vec2(-h, h), p.z));
    sum += texture(u_shadow_map, vec3(p.xy + vec2(h, h), p.z));
    float visible = sum * 0.25;
#endif
    return mix(1.0, max(visible, outside), v_surface.z);
#else
    return 1.0;
#endif
}

#if VERTEX_LIGHTING
void main() {
    vec4 base = v_color;
#if TEXTURED
    base *= texture(u_texture, v_uv);
#endif
    vec3 light = v_ambient + v_sunlit * sun_visibility();
#if LIGHTS > 0
    // The lamps by distance alone: a pool of light round each, whichever way the surface
    // faces (a flat ground of one quad would lose the pools if they were lit per vertex).
    for (int i = 0; i < LIGHTS; ++i) {
        float fade = clamp(1.0 - length(u_light_position[i] - v_world) / u_light_range[i], 0.0,
                           1.0);
        light += u_light_color[i] * (fade * fade * 0.8);
    }
#endif
    vec3 color = mix(base.rgb, base.rgb * light, v_surface.y) + v_emission;
    float fog = smoothstep(u_fog_range.x, u_fog_range.y, length(v_world - u_camera_position));
    frag_color = vec4(mix(color, u_fog_color, fog), base.a);
}
#else
void main() {
    vec4 base = v_color;
#if TEXTURED
    base *= texture(u_texture, v_uv);
#endif
    vec3 n = normalize(gl_FrontFacing ? v_normal : -v_normal);
    vec3 to_sun = -u_sun_direction;
    float diffuse = max(dot(n, to_sun), 0.0);
    float visible = sun_visibility();
    vec3 light = mix(u_ambient_ground, u_ambient_sky, 0.5 + 0.5 * n.y);
    light += u_sun_color * (diffuse * visible);
    // A highlight from the sun (Blinn-Phong, exponent 32 by squaring).
    vec3 view_dir = normalize(u_camera_position - v_world);
    float shine = max(dot(n, normalize(to_sun + view_dir)), 0.0);
    shine *= shine;
    shine *= shine;
    shine *= shine;
    shine *= shine;
    shine *= shine;
    vec3 highlight = u_sun_color * (v_surface.x * shine * visible);
#if LIGHTS > 0
    for (int i = 0; i < LIGHTS; ++i) {
        vec3 d = u_light_position[i] - v_world;
        float dist = length(d);
        float fade = clamp(1.0 - dist / u_light_range[i], 0.0, 1.0);
        float facing = max(dot(n, d / max(dist, 0.0001)), 0.0) * 0.8 + 0.2;
        light += u_light_color[i] * (fade * fade * facing);
    }
#endif
    vec3 color = mix(base.rgb, base.rgb * light + highlight, v_surface.y) + v_emission;
    float fog = smoothstep(u_fog_range.x, u_fog_range.y, length(v_world - u_camera_position));
    frag_color = vec4(mix(color, u_fog_color, fog), base.a);
}
#endif
)";

const char* const kShadowVertex = R"(
layout(location = 0) in vec3 a_position;  // the mesh's own
layout(location = 6) in mat4 a_model;     // per instance
uniform mat4 u_light_view_projection;
void main() { gl_Position = u_light_view_projection * (a_model * vec4(a_position, 1.0)); }
)";

const char* const kShadowFragment = R"(
void main() {}
)";

const char* const kSkyVertex = R"(
out vec2 v_ndc;
void main() {
    // One triangle that covers the screen.
    vec2 p = vec2((gl_VertexID == 1) ? 3.0 : -1.0, (gl_VertexID == 2) ? 3.0 : -1.0);
    v_ndc = p;
    // On the far plane: drawn after the scene, it fills only what nothing else covers.
    gl_Position = vec4(p, 1.0, 1.0);
}
)";

// The sky: a gradient from the horizon up, the sun's disc and glow, and distant silhouettes
// round the horizon (hills, and a skyline of blocks in front of them), all worked out from
// the view direction alone, so the sky stays one full-screen triangle with no meshes.
const char* const kSkyFragment = R"(
in vec2 v_ndc;
uniform mat4 u_inverse_view_projection;
uniform vec3 u_camera_position;
uniform vec3 u_horizon;
uniform vec3 u_zenith;
uniform vec3 u_sun_direction;
uniform vec3 u_sun_color;
uniform float u_skyline;  // height of the silhouettes (1 as made, 0 none)
layout(location = 0) out vec4 frag_color;

// --- sky: distant silhouettes ---
float skyline_hash(float n) { return fract(sin(n * 12.9898) * 43758.5453); }

// Elevation of the hill line over the horizon (sine of the angle) for an azimuth in turns.
float hills_top(float turn) {
    float a = turn * 6.2831853;
    return 0.028 + 0.014 * sin(a * 3.0 + 0.7) + 0.008 * sin(a * 7.0 + 2.1) +
           0.004 * sin(a * 19.0 + 0.3);
}

// Elevation of the block skyline: 96 plots round the horizon, some built on, with a few
// taller towers; nothing in a few wide gaps where the hills show through.
float blocks_top(float turn) {
    float plot = floor(turn * 96.0);
    float h = skyline_hash(plot);
    float district = sin(turn * 6.2831853 * 2.0 + 1.3);
    float built = step(0.25, h) * step(-0.35, district);
    float tower = step(0.9, skyline_hash(plot + 17.0)) * 0.03;
    return built * (0.006 + 0.02 * h + tower);
}

// The sky colour with the silhouettes laid over it, for a view direction.
vec3 sky_silhouettes(vec3 sky, vec3 dir) {
    float turn = atan(dir.z, dir.x) * 0.15915494 + 0.5;
    float hills = hills_top(turn) * u_skyline;
    float blocks = blocks_top(turn) * u_skyline;
    // Far things take the haze: the hills nearly the horizon's colour, the blocks a little
    // darker and bluer, both a touch darker than the sky behind them at any time of day.
    vec3 hill_color = mix(u_horizon * vec3(0.80, 0.86, 0.86), u_zenith, 0.22);
    vec3 block_color = mix(u_horizon * vec3(0.66, 0.70, 0.76), u_zenith * 0.6, 0.25);
    float edge = 0.0015;
    sky = mix(sky, hill_color, 1.0 - smoothstep(hills - edge, hills + edge, dir.y));
    sky = mix(sky, block_color, 1.0 - smoothstep(blocks - edge, blocks + edge, dir.y));
    return sky;
}
// --- end of the silhouettes ---

void main() {
    vec4 far_point = u_inverse_view_projection * vec4(v_ndc, 1.0, 1.0);
    vec3 dir = normalize(far_point.xyz / far_point.w - u_camera_position);
    float up = clamp(dir.y, 0.0, 1.0);
    vec3 sky = mix(u_horizon, u_zenith, pow(up, 0.55));
    // Below the horizon (seen past the ground's edge) the haze darkens slightly.
    sky = mix(sky, u_horizon * 0.92, clamp(-dir.y * 4.0, 0.0, 1.0));
    // The sun: a small bright disc with a soft rim, and its glow.
    float facing = max(dot(dir, -u_sun_direction), 0.0);
    float glow = pow(facing, 64.0);
    float disc = smoothstep(0.99955, 0.99975, facing);
    sky += u_sun_color * (glow * 0.35 + disc * 1.2);
    sky = sky_silhouettes(sky, dir);
    frag_color = vec4(sky, 1.0);
}
)";

const char* const kCanvasVertex = R"(
layout(location = 0) in vec2 a_position;
layout(location = 1) in vec2 a_uv;
layout(location = 2) in vec4 a_color;
layout(location = 3) in vec2 a_local;
layout(location = 4) in vec3 a_shape;
uniform vec2 u_viewport;
out vec2 v_uv;
out vec4 v_color;
out vec2 v_local;
flat out vec3 v_shape;
void main() {
    v_uv = a_uv;
    v_color = a_color;
    v_local = a_local;
    v_shape = a_shape;
    gl_Position = vec4(a_position / u_viewport * 2.0 - 1.0, 0.0, 1.0);
}
)";

const char* const kCanvasFragment = R"(
in vec2 v_uv;
in vec4 v_color;
in vec2 v_local;
flat in vec3 v_shape;  // half width, half height, corner radius (pixels)
uniform sampler2D u_texture;
uniform int u_fill;  // 0 colour, 1 image, 2 glyph coverage
layout(location = 0) out vec4 frag_color;
void main() {
    vec4 c = v_color;
    if (u_fill == 1) c *= texture(u_texture, v_uv);
    else if (u_fill == 2) c.a *= texture(u_texture, v_uv).r;
    float r = v_shape.z;
    if (r > 0.0) {
        vec2 q = abs(v_local) - (v_shape.xy - vec2(r));
        float d = length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - r;
        c.a *= clamp(0.5 - d, 0.0, 1.0);
    }
    frag_color = c;
}
)";

// The interface layer laid over the frame, a tile at a time: each pixel of the tile takes the
// layer's pixel at the same place (its colour is already multiplied by its coverage).
const char* const kLayerVertex = R"(
layout(location = 0) in vec2 a_position;  // window pixels
uniform vec2 u_viewport;
void main() { gl_Position = vec4(a_position / u_viewport * 2.0 - 1.0, 0.0, 1.0); }
)";

const char* const kLayerFragment = R"(
uniform sampler2D u_layer;
layout(location = 0) out vec4 frag_color;
void main() { frag_color = texelFetch(u_layer, ivec2(gl_FragCoord.xy), 0); }
)";

// --- edge smoothing: the 3D view laid onto the window with its stair-steps softened ---
// One triangle over the window; each pixel reads the view (bilinear, so a smaller view scales
// up in the same pass), compares the brightness of its four diagonal neighbours, and where
// they differ by more than a little blends a few samples along the edge they draw. Flat areas
// take the one lookup and the four neighbours only.
const char* const kEdgeSmoothVertex = R"(
out vec2 v_uv;
void main() {
    vec2 p = vec2((gl_VertexID == 1) ? 3.0 : -1.0, (gl_VertexID == 2) ? 3.0 : -1.0);
    v_uv = 0.5 * p + 0.5;
    gl_Position = vec4(p, 0.0, 1.0);
}
)";

const char* const kEdgeSmoothFragment = R"(
in vec2 v_uv;
uniform sampler2D u_scene;
uniform vec2 u_texel;  // one texel of the view, in texture coordinates
layout(location = 0) out vec4 frag_color;
float brightness(vec3 c) { return dot(c, vec3(0.299, 0.587, 0.114)); }
void main() {
    vec3 middle = texture(u_scene, v_uv).rgb;
    float nw = brightness(texture(u_scene, v_uv + vec2(-0.5, -0.5) * u_texel).rgb);
    float ne = brightness(texture(u_scene, v_uv + vec2(0.5, -0.5) * u_texel).rgb);
    float sw = brightness(texture(u_scene, v_uv + vec2(-0.5, 0.5) * u_texel).rgb);
    float se = brightness(texture(u_scene, v_uv + vec2(0.5, 0.5) * u_texel).rgb);
    float m = brightness(middle);
    float lo = min(m, min(min(nw, ne), min(sw, se)));
    float hi = max(m, max(max(nw, ne), max(sw, se)));
    if (hi - lo < max(0.05, hi * 0.125)) {
        frag_color = vec4(middle, 1.0);
        return;
    }
    // Across the brightness step, the edge runs at right angles to it.
    vec2 dir = vec2(-((nw + ne) - (sw + se)), (nw + sw) - (ne + se));
    float reduce = max((nw + ne + sw + se) * 0.03125, 0.0078125);
    float scale = 1.0 / (min(abs(dir.x), abs(dir.y)) + reduce);
    dir = clamp(dir * scale, vec2(-4.0), vec2(4.0)) * u_texel;
    vec3 near = 0.5 * (texture(u_scene, v_uv - dir * 0.1667).rgb +
                       texture(u_scene, v_uv + dir * 0.1667).rgb);
    vec3 far = 0.5 * near + 0.25 * (texture(u_scene, v_uv - dir * 0.5).rgb +
                                    texture(u_scene, v_uv + dir * 0.5).rgb);
    float b = brightness(far);
    frag_color = vec4((b < lo || b > hi) ? near : far, 1.0);
}
)";
// --- end of edge smoothing ---

const char* prelude(bool es) {
    if (es) {
        // GLSL ES has no default precision for floats in fragment shaders, nor for shadow
        // samplers in any stage; high precision everywhere keeps the two paths alike.
        return "#version 300 es\n"
               "precision highp float;\n"
               "precision highp int;\n"
               "precision highp sampler2D;\n"
               "precision highp sampler2DShadow;\n";
    }
    return "#version 330 core\n";
}

}  // namespace kb::shaders
