#include "engine/render/gl_program.h"

#include <glm/gtc/type_ptr.hpp>
#include <vector>

#include "engine/render/gl_shaders.h"

namespace kb {

namespace {

GLuint compile(GLenum type, const char* source, const std::string& defines, const char* name,
               std::string* error) {
    GLuint shader = glCreateShader(type);
    const char* parts[3] = {shaders::prelude(gl_context_is_es()), defines.c_str(), source};
    glShaderSource(shader, 3, parts, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok == 0) {
        GLint length = 0;
        glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
        std::vector<char> log(static_cast<std::size_t>(length > 1 ? length : 1), '\0');
        glGetShaderInfoLog(shader, length, nullptr, log.data());
        if (error != nullptr) {
            *error = std::string("shader ") + name +
                     (type == GL_VERTEX_SHADER ? " (vertex)" : " (fragment)") +
                     " does not compile: " + log.data();
        }
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

}  // namespace

GlProgram::~GlProgram() {
    if (id_ != 0) {
        glDeleteProgram(id_);
    }
}

bool GlProgram::build(const char* name, const char* vertex_source, const char* fragment_source,
                      std::string* error, const std::string& defines) {
    GLuint vs = compile(GL_VERTEX_SHADER, vertex_source, defines, name, error);
    if (vs == 0) {
        return false;
    }
    GLuint fs = compile(GL_FRAGMENT_SHADER, fragment_source, defines, name, error);
    if (fs == 0) {
        glDeleteShader(vs);
        return false;
    }
    id_ = glCreateProgram();
    glAttachShader(id_, vs);
    glAttachShader(id_, fs);
    glLinkProgram(id_);
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(id_, GL_LINK_STATUS, &ok);
    if (ok == 0) {
        GLint length = 0;
        glGetProgramiv(id_, GL_INFO_LOG_LENGTH, &length);
        std::vector<char> log(static_cast<std::size_t>(length > 1 ? length : 1), '\0');
        glGetProgramInfoLog(id_, length, nullptr, log.data());
        if (error != nullptr) {
            *error = std::string("shader ") + name + " does not link: " + log.data();
        }
        glDeleteProgram(id_);
        id_ = 0;
        return false;
    }
    return true;
}

GLint GlProgram::location(const char* uniform) {
    auto it = locations_.find(uniform);
    if (it == locations_.end()) {
        it = locations_.emplace(uniform, glGetUniformLocation(id_, uniform)).first;
    }
    return it->second;
}

void GlProgram::set(const char* uniform, const Mat4& m) {
    glUniformMatrix4fv(location(uniform), 1, GL_FALSE, glm::value_ptr(m));
}

void GlProgram::set(const char* uniform, const glm::mat3& m) {
    glUniformMatrix3fv(location(uniform), 1, GL_FALSE, glm::value_ptr(m));
}

}  // namespace kb
