#pragma once
// Small helpers over GL ES 3.0 shader programs: compile and link with one log line on
// failure, and cached uniform locations.
#include <GLES3/gl3.h>

#include <string>
#include <unordered_map>

namespace engine::gles3 {

class GlProgram {
public:
    GlProgram() = default;
    ~GlProgram();
    GlProgram(const GlProgram&) = delete;
    GlProgram& operator=(const GlProgram&) = delete;

    // Builds from `#version 300 es` sources; false (and a log line naming `name`) on failure.
    bool build(const char* name, const char* vertexSource, const char* fragmentSource);
    // Forgets the GL name without deleting it (the context that owned it is gone).
    void forget();
    void use() const { glUseProgram(program_); }
    bool valid() const { return program_ != 0; }
    GLint uniform(const char* name);

private:
    void destroy();
    GLuint program_ = 0;
    std::unordered_map<std::string, GLint> uniforms_;
};

// Checks glGetError and logs the first error of each place once.
void checkGl(const char* where);

}  // namespace engine::gles3
