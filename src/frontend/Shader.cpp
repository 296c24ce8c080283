/*
 * Builds GL programs from shader bodies shared by desktop and browser. buildProgram() has
 * compile() put the platform's prelude and the defines in front of each body, then links the two;
 * 0 stands for failure at both stages, with the details in the log.
 */
#include "frontend/Shader.h"

#include <string>

#include "engine/Log.h"
#include "frontend/Gl.h"

namespace frontend {

const char* shaderPrelude() {
#ifdef __EMSCRIPTEN__
    return "#version 300 es\nprecision highp float;\n";
#else
    return "#version 330 core\n";
#endif
}

namespace {

unsigned compile(unsigned type, const char* body, const char* defines) {
    // GLSL wants #version first, so the prelude leads. Nothing separates defines from body, so
    // non-empty defines must end with a newline.
    std::string src = std::string(shaderPrelude()) + defines + body;
    const char* text = src.c_str();
    unsigned s = glCreateShader(type);
    glShaderSource(s, 1, &text, nullptr);
    glCompileShader(s);
    int ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[1024];
        glGetShaderInfoLog(s, sizeof log, nullptr, log);
        eng::log(std::string("shader: ") + log);
        glDeleteShader(s);
        return 0;
    }
    return s;
}

}  // namespace

unsigned buildProgram(const char* vertexBody, const char* fragmentBody, const char* defines) {
    unsigned vs = compile(GL_VERTEX_SHADER, vertexBody, defines),
             fs = compile(GL_FRAGMENT_SHADER, fragmentBody, defines);
    if (!vs || !fs) {
        if (vs) glDeleteShader(vs);
        if (fs) glDeleteShader(fs);
        return 0;
    }
    unsigned p = glCreateProgram();
    glAttachShader(p, vs);
    glAttachShader(p, fs);
    glLinkProgram(p);
    // Attached shaders live on until the program goes, so they need no separate cleanup later.
    glDeleteShader(vs);
    glDeleteShader(fs);
    int ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[1024];
        glGetProgramInfoLog(p, sizeof log, nullptr, log);
        eng::log(std::string("shader link: ") + log);
        glDeleteProgram(p);
        return 0;
    }
    return p;
}

}  // namespace frontend
