#pragma once
// The one shader compile helper: sources carry no #version line; the desktop gets GLSL 3.30
// core, the browser build GLSL ES 3.00, so both draw from the same sources.
namespace frontend::ui {

// Compiles and links a program; 0 (with a log line) on failure.
unsigned compileProgram(const char* vertexSource, const char* fragmentSource);

}  // namespace frontend::ui
