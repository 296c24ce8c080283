#pragma once
// What every benchmark shares: its own temporary folder, removed at the end of the run.
#include <string>

namespace bench {

// A fresh folder from mkdtemp, named after the benchmark; removed when the run ends.
std::string tempDir(const std::string& name);

}  // namespace bench
