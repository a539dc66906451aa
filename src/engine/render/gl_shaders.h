#pragma once
// GLSL sources of the renderer, written once for OpenGL 3.3 core and OpenGL ES 3.0: each body
// is compiled after the prelude of the context's language.

namespace kb::shaders {

extern const char* const kSceneVertex;
extern const char* const kSceneFragment;
extern const char* const kShadowVertex;
extern const char* const kShadowFragment;
extern const char* const kSkyVertex;
extern const char* const kSkyFragment;
extern const char* const kCanvasVertex;
extern const char* const kCanvasFragment;
extern const char* const kLayerVertex;
extern const char* const kLayerFragment;
extern const char* const kEdgeSmoothVertex;
extern const char* const kEdgeSmoothFragment;

// The lines every shader starts with: the language version and, for GLSL ES 3.00 (`es`), the
// default precisions it needs.
const char* prelude(bool es);

}  // namespace kb::shaders
