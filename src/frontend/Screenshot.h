#pragma once
// Screenshots that never hold up a frame: the pixels are copied into a buffer on the GPU side,
// fetched when ready a frame or two later, and the PNG is encoded and written on a worker thread.
#include <functional>
#include <future>
#include <string>
#include <vector>

namespace frontend {

// Encodes RGBA rows (bottom row first, as OpenGL reads them) and writes the PNG whole
// (temporary file, then rename).
bool writePng(const std::string& path, int width, int height, std::vector<unsigned char> px,
              std::string* why);

// Reads the current frame buffer and writes it at once (tools and tests).
bool saveScreenshot(const std::string& path, int width, int height, std::string* why);

class ScreenshotWriter {
  public:
    using Done = std::function<void(bool ok, const std::string& why)>;
    ~ScreenshotWriter();
    // Starts copying the frame just drawn; `done` runs on this thread from a later poll().
    void request(const std::string& path, int width, int height, Done done);
    // Once a frame: hands finished copies to the encoder and reports finished files.
    void poll();
    bool idle() const { return jobs_.empty(); }
    // Waits until every requested shot is on disk (before the window closes).
    void finish();

  private:
    struct Job {
        std::string path;
        int width = 0, height = 0;
        unsigned pbo = 0;
        void* fence = nullptr;
        std::future<std::pair<bool, std::string>> result;
        Done done;
    };
    std::vector<Job> jobs_;
};

}  // namespace frontend
