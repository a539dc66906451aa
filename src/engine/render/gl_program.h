#pragma once
// A linked GLSL program with its uniform locations looked up once. Backend-only header.
#include "engine/render/gl_api.h"

#include <string>
#include <unordered_map>

#include "engine/core/math_types.h"

namespace kb {

class GlProgram {
  public:
    GlProgram() = default;
    GlProgram(const GlProgram&) = delete;
    GlProgram& operator=(const GlProgram&) = delete;
    ~GlProgram();

    // Compiles and links the two shader bodies, each after the prelude of the current
    // context's shading language and then `defines` (lines of #define, may be empty); false
    // with the compiler's log in `error`.
    bool build(const char* name, const char* vertex_source, const char* fragment_source,
               std::string* error, const std::string& defines = {});
    // build() in two halves. start() hands the sources to the driver and asks for the link
    // without waiting for either; finish() waits for them and reports as build() does. A
    // driver that compiles on a thread of its own (a browser does) works on a started program
    // while the game goes on, so a variant started early costs no frame when it is needed.
    void start(const char* name, const char* vertex_source, const char* fragment_source,
               const std::string& defines = {});
    bool finish(std::string* error);
    // Whether finish() would return at once: always, except where the driver builds programs
    // on threads of its own and can tell that this one is still being built (a browser with
    // parallel shader compiling).
    bool ready() const;
    bool started() const { return id_ != 0 && !finished_; }
    // Programs handed to the driver (start() calls) and programs waited for (finish() calls
    // that had work to do) since the process began, across every GlProgram: after the
    // warm-up neither moves while the game draws.
    static long programs_started();
    static long programs_finished();
    // Whether the driver builds programs on threads of its own and says when one is done
    // (a browser with parallel shader compiling), so that ready() can be polled across
    // frames instead of waiting.
    static bool builds_in_background();
    void use() const { glUseProgram(id_); }
    GLuint id() const { return id_; }

    GLint location(const char* uniform);
    void set(const char* uniform, int v) { glUniform1i(location(uniform), v); }
    void set(const char* uniform, float v) { glUniform1f(location(uniform), v); }
    void set(const char* uniform, const Vec2& v) { glUniform2f(location(uniform), v.x, v.y); }
    void set(const char* uniform, const Vec3& v) { glUniform3f(location(uniform), v.x, v.y, v.z); }
    void set(const char* uniform, const Vec4& v) {
        glUniform4f(location(uniform), v.x, v.y, v.z, v.w);
    }
    void set(const char* uniform, const Mat4& m);
    void set(const char* uniform, const glm::mat3& m);

  private:
    GLuint id_ = 0;
    GLuint shaders_[2] = {0, 0};  // vertex, fragment: kept until finish() reads their logs
    std::string name_;
    bool finished_ = false;
    std::unordered_map<std::string, GLint> locations_;
};

}  // namespace kb
