#pragma once
// One place that turns shader sources into programs. Sources carry no #version line: the
// desktop gets GLSL 3.30 core, the browser GLSL ES 3.00, so both draw from the same text.
namespace frontend {

const char* shaderPrelude();
// Compiles a vertex and a fragment shader and links them; 0 (with a log line) on failure.
// `defines` goes between the #version line and both bodies.
unsigned buildProgram(const char* vertexBody, const char* fragmentBody, const char* defines = "");

}  // namespace frontend
