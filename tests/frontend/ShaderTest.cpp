// The city's shaders compile as desktop GLSL 3.30 and as GLSL ES 3.00 (the browser), from one
// source: checked with the reference compiler, no GL context needed.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "TempRoot.h"
#include "frontend/Renderer.h"
#include "frontend/ui/Batch.h"

namespace fs = std::filesystem;

namespace {

bool haveValidator() { return std::system("command -v glslangValidator >/dev/null 2>&1") == 0; }

// Writes prelude + body to a file with the stage's extension and runs the compiler on it.
bool compiles(const std::string& prelude, const char* body, const char* stage, std::string& log) {
    fs::path dir = testutil::tempFolder("shader");
    fs::path src = dir / (std::string("shader.") + stage);
    std::ofstream(src) << prelude << body;
    fs::path out = dir / "log.txt";
    int rc = std::system(("glslangValidator '" + src.string() + "' > '" + out.string() + "' 2>&1").c_str());
    std::ifstream in(out);
    log.assign(std::istreambuf_iterator<char>(in), {});
    fs::remove_all(dir);
    return rc == 0;
}

}  // namespace

TEST(Shaders, CompileForTheDesktopAndTheBrowser) {
    if (!haveValidator())
        GTEST_SKIP() << "glslangValidator is not installed (scripts/install-deps installs it)";
    const std::string desktop = "#version 330 core\n", browser = "#version 300 es\nprecision highp float;\n";
    // Every way of drawing is its own program, picked by a define.
    for (const std::string& version : {desktop, browser})
        for (int mode : {0, 1, 2, 4, 5, 6, 7, 8}) {
            std::string prelude = version + "#define MODE " + std::to_string(mode) + "\n", log;
            EXPECT_TRUE(compiles(prelude, frontend::Renderer::vertexSource(), "vert", log)) << prelude << log;
            EXPECT_TRUE(compiles(prelude, frontend::Renderer::fragmentSource(), "frag", log))
                << prelude << log;
        }
}

TEST(Shaders, InterfaceProgramsCompileForTheDesktopAndTheBrowser) {
    if (!haveValidator())
        GTEST_SKIP() << "glslangValidator is not installed (scripts/install-deps installs it)";
    using frontend::ui::Batch;
    for (const std::string& prelude :
         {std::string("#version 330 core\n"), std::string("#version 300 es\nprecision highp float;\n")}) {
        std::string log;
        EXPECT_TRUE(compiles(prelude, Batch::vertexSource(), "vert", log)) << prelude << log;
        EXPECT_TRUE(compiles(prelude, Batch::atlasFragmentSource(), "frag", log)) << prelude << log;
        const std::string shaded = prelude + "#define COLOUR smooth\n";
        EXPECT_TRUE(compiles(shaded, Batch::vertexSource(), "vert", log)) << shaded << log;
        EXPECT_TRUE(compiles(shaded, Batch::atlasFragmentSource(), "frag", log)) << shaded << log;
        EXPECT_TRUE(compiles(prelude, Batch::pictureFragmentSource(), "frag", log)) << prelude << log;
    }
}
