// The plain OpenGL side of the device benchmarks: programs built the direct way.
#pragma once

#include <epoxy/gl.h>

#include <utility>

inline GLuint plainProgram(const char* vs, const char* fs) {
    GLuint program = glCreateProgram();
    for (auto [type, text] : {std::pair{GLenum(GL_VERTEX_SHADER), vs}, {GL_FRAGMENT_SHADER, fs}}) {
        GLuint shader = glCreateShader(type);
        glShaderSource(shader, 1, &text, nullptr);
        glCompileShader(shader);
        glAttachShader(program, shader);
        glDeleteShader(shader);
    }
    glLinkProgram(program);
    return program;
}
