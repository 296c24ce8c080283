/*
 * Runs queued file writes on one background thread, or inside submit itself when threads are
 * compiled out. A job passes from submit through queue_ to run, which performs it with the lock
 * released, then files its result and wakes whoever waits. One mutex, m_, guards the queue, the
 * counters, the results and the spare buffers. Byte buffers circulate: takeBuffer hands one out,
 * submit takes one in, and recycle keeps it after the write.
 */
#include "engine/FileWriter.h"

#include <algorithm>

namespace eng {

#ifdef OIKIST_NO_THREADS
FileWriter::FileWriter() = default;
FileWriter::~FileWriter() = default;
#else
// thread_ is declared last, so the members run touches are initialised before the thread starts.
FileWriter::FileWriter() : thread_([this] { run(); }) {}

FileWriter::~FileWriter() {
    {
        std::lock_guard<std::mutex> lock(m_);
        stop_ = true;
    }
    work_.notify_all();
    thread_.join();
}
#endif

uint64_t FileWriter::submit(std::string key, std::string bytes, WriteFn write) {
    uint64_t ticket;
    {
        std::lock_guard<std::mutex> lock(m_);
        ticket = nextTicket_++;
        // The newest save of a file replaces one still waiting and takes its turn after
        // everything queued before it: writes are dropped, never reordered.
        auto same = std::find_if(queue_.begin(), queue_.end(), [&](const Job& j) { return j.key == key; });
        if (same != queue_.end()) {
            recycle(std::move(same->bytes));
            queue_.erase(same);
            ++dropped_;
        }
        queue_.push_back({std::move(key), ticket, std::move(bytes), std::move(write)});
    }
#ifdef OIKIST_NO_THREADS
    // With stop_ set, run drains the queue and returns instead of sleeping for more work.
    stop_ = true;
    run();
    stop_ = false;
#else
    work_.notify_one();
#endif
    return ticket;
}

void FileWriter::wait(uint64_t ticket) {
    std::unique_lock<std::mutex> lock(m_);
    done_.wait(lock, [&] { return finished_ >= ticket || (queue_.empty() && !busy_); });
}

void FileWriter::waitIdle() {
    std::unique_lock<std::mutex> lock(m_);
    done_.wait(lock, [&] { return queue_.empty() && !busy_; });
}

std::vector<FileWriter::Result> FileWriter::takeResults() {
    std::lock_guard<std::mutex> lock(m_);
    std::vector<Result> out;
    out.swap(results_);
    return out;
}

std::string FileWriter::takeBuffer() {
    std::lock_guard<std::mutex> lock(m_);
    if (spare_.empty()) return {};
    std::string b = std::move(spare_.back());
    spare_.pop_back();
    return b;
}

uint64_t FileWriter::dropped() const {
    std::lock_guard<std::mutex> lock(m_);
    return dropped_;
}

uint64_t FileWriter::written() const {
    std::lock_guard<std::mutex> lock(m_);
    return written_;
}

void FileWriter::recycle(std::string&& bytes) {
    // With two spares in hand, the bytes stay in the caller's job and are freed along with it.
    if (spare_.size() < 2) spare_.push_back(std::move(bytes));
}

void FileWriter::run() {
    std::unique_lock<std::mutex> lock(m_);
    for (;;) {
        work_.wait(lock, [&] { return stop_ || !queue_.empty(); });
        if (queue_.empty()) return;  // stopping, and everything is written
        Job job = std::move(queue_.front());
        queue_.pop_front();
        // busy_ covers the time when the job is in neither queue_ nor results_; without it
        // waitIdle could return in the middle of a write.
        busy_ = true;
        lock.unlock();
        Result r;
        r.key = job.key;
        r.ticket = job.ticket;
        r.ok = job.write(job.bytes, r.why);
        lock.lock();
        busy_ = false;
        finished_ = job.ticket;
        ++written_;
        recycle(std::move(job.bytes));
        results_.push_back(std::move(r));
        done_.notify_all();
    }
}

}  // namespace eng
