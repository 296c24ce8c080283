/*
 * Compiles a vertex and a fragment source with the platform's prelude and links them into one
 * program; either step that fails logs GL's message, deletes what was created and yields 0.
 */
#include "frontend/ui/Shader.h"

#include <string>

#include "engine/Log.h"
#include "frontend/Gl.h"

namespace frontend::ui {

namespace {

#ifdef __EMSCRIPTEN__
const char* kPrelude = "#version 300 es\nprecision highp float;\n";
#else
const char* kPrelude = "#version 330 core\n";
#endif

unsigned compileStage(unsigned type, const char* src) {
    unsigned s = glCreateShader(type);
    // GL joins the two strings, which puts the #version line first as GLSL demands; the null
    // length array means both end in NUL.
    const char* parts[2] = {kPrelude, src};
    glShaderSource(s, 2, parts, nullptr);
    glCompileShader(s);
    int ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[1024] = {0};
        glGetShaderInfoLog(s, sizeof log, nullptr, log);
        eng::log(std::string("shader did not compile: ") + log);
        glDeleteShader(s);
        return 0;
    }
    return s;
}

}  // namespace

unsigned compileProgram(const char* vertexSource, const char* fragmentSource) {
    unsigned vs = compileStage(GL_VERTEX_SHADER, vertexSource);
    unsigned fs = compileStage(GL_FRAGMENT_SHADER, fragmentSource);
    if (!vs || !fs) {
        if (vs) glDeleteShader(vs);
        if (fs) glDeleteShader(fs);
        return 0;
    }
    unsigned p = glCreateProgram();
    glAttachShader(p, vs);
    glAttachShader(p, fs);
    glLinkProgram(p);
    // Attached shaders are only flagged for deletion here and go with the program, so neither
    // outcome below has to delete them.
    glDeleteShader(vs);
    glDeleteShader(fs);
    int ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[1024] = {0};
        glGetProgramInfoLog(p, sizeof log, nullptr, log);
        eng::log(std::string("shader did not link: ") + log);
        glDeleteProgram(p);
        return 0;
    }
    return p;
}

}  // namespace frontend::ui
