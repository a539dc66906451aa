/*
 * Builds GLSL programs in two steps, so that the driver can work between start() and finish(), and
 * caches their uniform locations. start() queues the compiles and the link without asking for a
 * result; finish() asks, gathers the logs on failure and drops the shaders. A failed program ends
 * with id 0, which callers can test. Uniforms may be set only after a successful finish() and with
 * the program in use.
 */
#include "engine/render/gl_program.h"

#include <glm/gtc/type_ptr.hpp>
#include <vector>

#ifdef __EMSCRIPTEN__
#include <emscripten/html5.h>
#endif

#include "engine/render/gl_shaders.h"

namespace kb {

namespace {

// The three strings are joined in this order, so the defines are seen before the body that tests
// them. The compile status is not asked for here, since that could wait for the driver.
GLuint start_compile(GLenum type, const char* source, const std::string& defines) {
    GLuint shader = glCreateShader(type);
    const char* parts[3] = {shaders::prelude(gl_context_is_es()), defines.c_str(), source};
    glShaderSource(shader, 3, parts, nullptr);
    glCompileShader(shader);
    return shader;
}

// Empty when the shader compiled, else the compiler's log.
std::string compile_problem(GLuint shader) {
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok != 0) {
        return {};
    }
    GLint length = 0;
    glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
    // At least one zeroed character, so that reading the first one below is valid even when the
    // driver reports no log.
    std::vector<char> log(static_cast<std::size_t>(length > 1 ? length : 1), '\0');
    glGetShaderInfoLog(shader, length, nullptr, log.data());
    // A failure must never return an empty string, which finish() takes to mean that this shader
    // compiled.
    return log.data()[0] != '\0' ? log.data() : "no log";
}

// The browser's parallel shader compiling, turned on once; its query of whether a program
// is built yet does not wait for it.
constexpr GLenum kCompletionStatus = 0x91B1;

// Counted for the checks that nothing is built once the warm-up is over (one GL context and
// its thread: no locking needed).
long started_count = 0;
long finished_count = 0;

bool parallel_compile() {
#ifdef __EMSCRIPTEN__
    // A static local, so the extension is requested on the first call only, which needs the GL
    // context to be current.
    static const bool on = emscripten_webgl_enable_extension(emscripten_webgl_get_current_context(),
                                                             "KHR_parallel_shader_compile") != 0;
    return on;
#else
    return false;
#endif
}

}  // namespace

long GlProgram::programs_started() {
    return started_count;
}

long GlProgram::programs_finished() {
    return finished_count;
}

bool GlProgram::builds_in_background() {
    return parallel_compile();
}

// A program not started or already finished counts as ready, since nothing is left to wait for.
bool GlProgram::ready() const {
    if (finished_ || id_ == 0 || !parallel_compile()) {
        return true;
    }
    // Starts at 1 so that a query that writes nothing reads as ready and cannot keep a poller
    // waiting forever.
    GLint done = 1;
    glGetProgramiv(id_, kCompletionStatus, &done);
    return done != 0;
}

GlProgram::~GlProgram() {
    // Non-zero only when a started program was never finished; finish() zeroes both.
    for (GLuint shader : shaders_) {
        if (shader != 0) {
            glDeleteShader(shader);
        }
    }
    if (id_ != 0) {
        glDeleteProgram(id_);
    }
}

bool GlProgram::build(const char* name, const char* vertex_source, const char* fragment_source,
                      std::string* error, const std::string& defines) {
    start(name, vertex_source, fragment_source, defines);
    return finish(error);
}

void GlProgram::start(const char* name, const char* vertex_source, const char* fragment_source,
                      const std::string& defines) {
    ++started_count;
    name_ = name;
    finished_ = false;
    shaders_[0] = start_compile(GL_VERTEX_SHADER, vertex_source, defines);
    shaders_[1] = start_compile(GL_FRAGMENT_SHADER, fragment_source, defines);
    id_ = glCreateProgram();
    glAttachShader(id_, shaders_[0]);
    glAttachShader(id_, shaders_[1]);
    // Linking is requested without checking the compiles: a shader that failed makes the link fail
    // too, and finish() finds out which.
    glLinkProgram(id_);
}

bool GlProgram::finish(std::string* error) {
    // Later calls repeat the outcome without touching `error` or the count.
    if (finished_) {
        return id_ != 0;
    }
    finished_ = true;
    ++finished_count;
    GLint ok = 0;
    // This is where the wait happens if the driver is still building.
    glGetProgramiv(id_, GL_LINK_STATUS, &ok);
    std::string problem;
    if (ok == 0) {
        // A shader that did not compile says why; else the link's own log.
        for (int i = 0; i < 2 && problem.empty(); ++i) {
            const std::string log = compile_problem(shaders_[i]);
            if (!log.empty()) {
                problem = std::string("shader ") + name_ + (i == 0 ? " (vertex)" : " (fragment)") +
                          " does not compile: " + log;
            }
        }
        if (problem.empty()) {
            GLint length = 0;
            glGetProgramiv(id_, GL_INFO_LOG_LENGTH, &length);
            std::vector<char> log(static_cast<std::size_t>(length > 1 ? length : 1), '\0');
            glGetProgramInfoLog(id_, length, nullptr, log.data());
            problem = std::string("shader ") + name_ + " does not link: " + log.data();
        }
    }
    // The linked program no longer needs its shaders. Detaching lets the delete free them at once,
    // and the zeros keep the destructor from deleting them again.
    for (GLuint& shader : shaders_) {
        glDetachShader(id_, shader);
        glDeleteShader(shader);
        shader = 0;
    }
    if (!problem.empty()) {
        if (error != nullptr) {
            *error = problem;
        }
        // With id_ at 0 and finished_ set, started() is false and each later finish() returns
        // false.
        glDeleteProgram(id_);
        id_ = 0;
        return false;
    }
    return true;
}

// Asks the driver once per name. A name the program does not use is cached as -1, which the
// glUniform calls silently ignore.
GLint GlProgram::location(const char* uniform) {
    auto it = locations_.find(uniform);
    if (it == locations_.end()) {
        it = locations_.emplace(uniform, glGetUniformLocation(id_, uniform)).first;
    }
    return it->second;
}

void GlProgram::set(const char* uniform, const Mat4& m) {
    // Goes to whichever program is in use, so use() must come first. GL_FALSE because glm already
    // stores matrices by column, as GL reads them.
    glUniformMatrix4fv(location(uniform), 1, GL_FALSE, glm::value_ptr(m));
}

void GlProgram::set(const char* uniform, const glm::mat3& m) {
    glUniformMatrix3fv(location(uniform), 1, GL_FALSE, glm::value_ptr(m));
}

}  // namespace kb
