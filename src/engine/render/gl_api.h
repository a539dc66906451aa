#pragma once
// The one way the renderer and the window reach OpenGL. On the desktop the functions come
// through libepoxy, which serves both a desktop 3.3 core context and an OpenGL ES 3.0 one;
// in the browser (WebGL 2) and on builds that ask for the plain ES headers they come from
// <GLES3/gl3.h>, and the context is always ES. Backend-only header.
#if defined(__EMSCRIPTEN__) || defined(KERBSIDE_GLES_HEADERS)
#include <GLES3/gl3.h>
#define KERBSIDE_GL_ALWAYS_ES 1
#else
#include <epoxy/gl.h>
#define KERBSIDE_GL_ALWAYS_ES 0
#endif

namespace kb {

// Whether the current context is OpenGL ES (its shaders then speak GLSL ES 3.00).
inline bool gl_context_is_es() {
#if KERBSIDE_GL_ALWAYS_ES
    return true;
#else
    return !epoxy_is_desktop_gl();
#endif
}

// The current context's version as major * 10 + minor (33 for 3.3, 30 for ES 3.0).
inline int gl_context_version() {
#if KERBSIDE_GL_ALWAYS_ES
    return 30;  // the headers declare ES 3.0, and the context was made for them
#else
    return epoxy_gl_version();
#endif
}

}  // namespace kb
