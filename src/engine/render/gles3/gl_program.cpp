/*
 * Compiles a vertex and a fragment shader into one GL program and looks up each uniform's location
 * once per program. build() first drops the old program together with its cached locations,
 * because locations hold only for the program they were asked from. A failed build therefore
 * leaves valid() false.
 */
#include "engine/render/gles3/gl_program.h"

#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "engine/core/log.h"

namespace engine::gles3 {

namespace {
// Returns 0 on failure with nothing left to delete; on success the caller owns the shader.
GLuint compile(GLenum type, const char* source, const char* name) {
    GLuint shader = glCreateShader(type);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char info[1024] = {};
        glGetShaderInfoLog(shader, sizeof info, nullptr, info);
        Log::error(std::string("Renderer: shader ") + name + (type == GL_VERTEX_SHADER ? " (vertex)" : " (fragment)") +
                   " does not compile: " + info);
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}
}  // namespace

GlProgram::~GlProgram() { destroy(); }

void GlProgram::destroy() {
    if (program_) glDeleteProgram(program_);
    program_ = 0;
    uniforms_.clear();
}

void GlProgram::forget() {
    program_ = 0;
    uniforms_.clear();
}

bool GlProgram::build(const char* name, const char* vertexSource, const char* fragmentSource) {
    destroy();
    // Both stages are compiled before either is checked, so one build logs the errors of both.
    GLuint vs = compile(GL_VERTEX_SHADER, vertexSource, name);
    GLuint fs = compile(GL_FRAGMENT_SHADER, fragmentSource, name);
    if (!vs || !fs) {
        if (vs) glDeleteShader(vs);
        if (fs) glDeleteShader(fs);
        return false;
    }
    GLuint p = glCreateProgram();
    glAttachShader(p, vs);
    glAttachShader(p, fs);
    glLinkProgram(p);
    // GL keeps an attached shader until its program is deleted, so the program alone owns them
    // from here.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        char info[1024] = {};
        glGetProgramInfoLog(p, sizeof info, nullptr, info);
        Log::error(std::string("Renderer: shader ") + name + " does not link: " + info);
        glDeleteProgram(p);
        return false;
    }
    program_ = p;
    return true;
}

GLint GlProgram::uniform(const char* name) {
    auto it = uniforms_.find(name);
    if (it != uniforms_.end()) return it->second;
    // A name the program lacks gives -1, which is cached too; glUniform calls ignore that
    // location.
    GLint loc = glGetUniformLocation(program_, name);
    uniforms_.emplace(name, loc);
    return loc;
}

void checkGl(const char* where) {
    static std::set<std::string> reported;
    GLenum e = glGetError();
    if (e == GL_NO_ERROR) return;
    // Empties the remaining error flags, so that they are not blamed on the next place checked.
    while (glGetError() != GL_NO_ERROR) {
    }
    if (reported.insert(where).second) {
        char code[16];
        std::snprintf(code, sizeof code, "0x%04x", static_cast<unsigned>(e));
        Log::warning(std::string("Renderer: GL error ") + code + " in " + where);
    }
}

}  // namespace engine::gles3
