/*
 * Reads rendered frames back from OpenGL and writes them as PNG files, either at once through
 * saveScreenshot() or spread over frames through ScreenshotWriter. There request() queues a GPU
 * copy with a fence; once that has signalled, poll() fetches the pixels, starts a worker that runs
 * writePng(), and later reports the result. The worker touches only its own copies of the job's
 * data. The job list has no lock, so request(), poll() and finish() belong on the one thread that
 * owns the GL context.
 */
#include "frontend/Screenshot.h"

#include <png.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>
#include <vector>

#include "frontend/Gl.h"

namespace frontend {

namespace {
void onWrite(png_structp p, png_bytep data, png_size_t n) {
    auto* out = static_cast<std::vector<unsigned char>*>(png_get_io_ptr(p));
    out->insert(out->end(), data, data + n);
}
// Does nothing on purpose: given no flush function, libpng would use its own, which expects a
// FILE* rather than a vector.
void onFlush(png_structp) {}
}  // namespace

bool writePng(const std::string& path, int width, int height, std::vector<unsigned char> px,
              std::string* why) {
    if (width <= 0 || height <= 0 || px.size() < static_cast<size_t>(width) * height * 4) {
        if (why) *why = "empty frame";
        return false;
    }
    std::vector<unsigned char> out;
    png_structp p = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = p ? png_create_info_struct(p) : nullptr;
    // libpng reports an error by jumping back to this setjmp, so a failure in the png calls below
    // ends in this branch too.
    if (!p || !info || setjmp(png_jmpbuf(p))) {
        png_destroy_write_struct(&p, &info);
        if (why) *why = "PNG encoding failed";
        return false;
    }
    png_set_write_fn(p, &out, onWrite, onFlush);
    // Speed over size: the shot must be on disk a moment after the key press.
    png_set_compression_level(p, 3);
    png_set_IHDR(p, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(p, info);
    // OpenGL's rows start at the bottom.
    for (int y = height - 1; y >= 0; --y) {
        // Whatever alpha the frame holds is made opaque for the file. In a 2 by 2 frame the top
        // row is y = 1, starts at byte 8 and is written first.
        for (int x = 0; x < width; ++x) px[(static_cast<size_t>(y) * width + x) * 4 + 3] = 255;
        png_write_row(p, px.data() + static_cast<size_t>(y) * width * 4);
    }
    png_write_end(p, info);
    png_destroy_write_struct(&p, &info);
    std::string tmp = path + ".tmp";
    std::FILE* f = std::fopen(tmp.c_str(), "wb");
    if (!f) {
        if (why) *why = "cannot write " + path;
        return false;
    }
    bool ok = std::fwrite(out.data(), 1, out.size(), f) == out.size();
    // The calls stand to the left of "&& ok" so that they run even after a short write; the file
    // must be closed before it is renamed or removed.
    ok = (std::fflush(f) == 0) && ok;
    ok = (std::fclose(f) == 0) && ok;
    if (!ok || std::rename(tmp.c_str(), path.c_str()) != 0) {
        std::remove(tmp.c_str());
        if (why) *why = "cannot write " + path;
        return false;
    }
    return true;
}

bool saveScreenshot(const std::string& path, int width, int height, std::string* why) {
    if (width <= 0 || height <= 0) {
        if (why) *why = "empty frame";
        return false;
    }
    std::vector<unsigned char> px(static_cast<size_t>(width) * height * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    return writePng(path, width, height, std::move(px), why);
}

// A job whose pixels were not fetched yet has no valid result and is dropped without a callback,
// so run finish() first if such shots matter.
ScreenshotWriter::~ScreenshotWriter() {
    // The GL context may be gone by now: only the encoders are waited for.
    for (Job& j : jobs_)
        if (j.result.valid()) j.result.wait();
}

void ScreenshotWriter::finish() {
    // Lets the queued copies complete, so that the polls below find their fences signalled and
    // wait just for the encoders.
    glFinish();
    while (!idle()) {
        poll();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

void ScreenshotWriter::request(const std::string& path, int width, int height, Done done) {
    Job j;
    j.path = path;
    j.width = width;
    j.height = height;
    j.done = std::move(done);
    if (width <= 0 || height <= 0) {
        // Here the callback runs before request() returns, and no job is queued.
        if (j.done) j.done(false, "empty frame");
        return;
    }
    glGenBuffers(1, &j.pbo);
    glBindBuffer(GL_PIXEL_PACK_BUFFER, j.pbo);
    glBufferData(GL_PIXEL_PACK_BUFFER, static_cast<long>(width) * height * 4, nullptr, GL_STREAM_READ);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // With a pack buffer bound, the null pointer means offset 0 in that buffer, so the call need
    // not wait for the pixels.
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    // If it stayed bound, saveScreenshot() would have its memory pointer taken as an offset.
    glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
    j.fence = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
    jobs_.push_back(std::move(j));
}

void ScreenshotWriter::poll() {
    for (auto it = jobs_.begin(); it != jobs_.end();) {
        Job& j = *it;
        // A nonzero pbo marks a job whose copy is still to be fetched; afterwards it is 0 and just
        // the result is checked.
        if (j.pbo) {
            // Not ready yet: look again next frame rather than wait.
            GLenum st = glClientWaitSync(static_cast<GLsync>(j.fence), 0, 0);
            if (st != GL_ALREADY_SIGNALED && st != GL_CONDITION_SATISFIED) {
                ++it;
                continue;
            }
            glDeleteSync(static_cast<GLsync>(j.fence));
            j.fence = nullptr;
            size_t bytes = static_cast<size_t>(j.width) * j.height * 4;
            std::vector<unsigned char> px(bytes);
            glBindBuffer(GL_PIXEL_PACK_BUFFER, j.pbo);
#ifdef __EMSCRIPTEN__
            // WebGL 2 reads a buffer back by copy; it cannot map one.
            glGetBufferSubData(GL_PIXEL_PACK_BUFFER, 0, static_cast<long>(bytes), px.data());
#else
            if (void* m =
                    glMapBufferRange(GL_PIXEL_PACK_BUFFER, 0, static_cast<long>(bytes), GL_MAP_READ_BIT)) {
                std::memcpy(px.data(), m, bytes);
                glUnmapBuffer(GL_PIXEL_PACK_BUFFER);
            }
#endif
            glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
            glDeleteBuffers(1, &j.pbo);
            j.pbo = 0;
            std::string path = j.path;
            int w = j.width, h = j.height;
            // The policy matters: a deferred task would never show as ready in the check below.
            // Values are captured instead of j, because jobs_ may move its elements while the
            // worker runs.
            j.result = std::async(std::launch::async, [path, w, h, px = std::move(px)]() mutable {
                std::string why;
                bool ok = writePng(path, w, h, std::move(px), &why);
                return std::pair<bool, std::string>{ok, why};
            });
        }
        if (j.result.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
            ++it;
            continue;
        }
        auto [ok, why] = j.result.get();
        // Taken out before erase() destroys the job. The callback runs last because it may call
        // request(), which can reallocate jobs_ and invalidate both j and the iterator.
        Done done = std::move(j.done);
        it = jobs_.erase(it);
        if (done) done(ok, why);
        return;  // the callback may have added a job: start over next frame
    }
}

}  // namespace frontend
