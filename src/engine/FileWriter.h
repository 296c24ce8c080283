#pragma once
// Writing files off the game thread. The game thread hands over finished bytes and the steps
// that put them on disk; one writer thread runs them in the order given. Of several writes of
// the same file still waiting, only the newest is kept (the older ones are dropped, the
// newest goes last), so a slow disk never makes the queue grow. Results come back to the game
// thread, which tells the player: nothing here talks to the rules.
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
#define OIKIST_NO_THREADS 1
#endif

namespace eng {

class FileWriter {
  public:
    // Puts `bytes` on disk; false with a reason. Runs on the writer thread.
    using WriteFn = std::function<bool(const std::string& bytes, std::string& why)>;

    struct Result {
        std::string key;  // the file
        uint64_t ticket = 0;
        bool ok = false;
        std::string why;
    };

    FileWriter();
    // Writes what is still waiting, then stops the thread.
    ~FileWriter();
    FileWriter(const FileWriter&) = delete;
    FileWriter& operator=(const FileWriter&) = delete;

    // Queues a write of `key`, dropping a waiting write of the same key. The ticket names it.
    uint64_t submit(std::string key, std::string bytes, WriteFn write);
    // Blocks until the write of `ticket` (or the write that replaced it) is done.
    void wait(uint64_t ticket);
    // Blocks until nothing waits or runs.
    void waitIdle();
    // The finished writes' results, oldest first.
    std::vector<Result> takeResults();
    // A buffer to fill for the next write: one a finished write gave back, so that its memory
    // is reused rather than mapped and faulted in again for every save.
    std::string takeBuffer();
    // Writes dropped for a newer one of the same file, and writes done, so far.
    uint64_t dropped() const;
    uint64_t written() const;

  private:
    struct Job {
        std::string key;
        uint64_t ticket;
        std::string bytes;
        WriteFn write;
    };
    mutable std::mutex m_;
    std::condition_variable work_, done_;
    std::deque<Job> queue_;
    std::vector<Result> results_;
    std::vector<std::string> spare_;
    uint64_t nextTicket_ = 1;
    uint64_t finished_ = 0;  // highest ticket written (tickets finish in increasing order)
    uint64_t dropped_ = 0;
    uint64_t written_ = 0;
    bool busy_ = false;
    bool stop_ = false;
#ifdef OIKIST_NO_THREADS
    // A build without threads (the browser without shared memory) writes at once.
#else
    std::thread thread_;
#endif

    void run();
    void recycle(std::string&& bytes);  // with the lock held
};

}  // namespace eng
