/*
 * Drives coroutines and callbacks from a virtual clock. A routine runs from start to its first
 * wait, which stores a wake time in its promise; frame then moves the clock through the fixed
 * steps, resumes due routines on the way and calls the frame callbacks last. Stopping only sets a
 * flag, and sweep destroys the flagged coroutines once no resume is on the stack.
 */
#include "engine/Scheduler.h"

#include <algorithm>
#include <limits>

namespace eng {

Scheduler*& currentScheduler() {
    static Scheduler* s = nullptr;
    return s;
}

Routine& Routine::operator=(Routine&& o) noexcept {
    if (this != &o) {
        if (h_) h_.destroy();
        h_ = o.h_;
        o.h_ = {};
    }
    return *this;
}

Routine::~Routine() {
    if (h_) h_.destroy();
}

// A negative wait counts as zero. The wake time is taken from the clock at suspension, so
// wait(0.3) at 1000000 wakes at 1300000.
void Wait::await_suspend(std::coroutine_handle<Routine::promise_type> h) const noexcept {
    Scheduler* s = currentScheduler();
    Micros d = toMicros(seconds);
    if (d < 0) d = 0;
    h.promise().wakeAt = (s ? s->now() : 0) + d;
}

Scheduler::Scheduler() { currentScheduler() = this; }

Scheduler::~Scheduler() {
    for (auto& e : routines_)
        if (e.h) e.h.destroy();
    // If another scheduler has registered itself since, it stays current.
    if (currentScheduler() == this) currentScheduler() = nullptr;
}

int Scheduler::start(Routine r, std::string name) {
    Entry e{nextId_++, std::move(name), r.release()};
    if (!e.h) return 0;
    int id = e.id;
    routines_.push_back(e);
    // Run its first part now, as a freshly started routine does.
    resume(routines_.back());
    sweep();
    return id;
}

void Scheduler::resume(Entry& e) {
    if (e.stopped || !e.h || e.h.done()) return;
    // The handle and id are copied because the routine may start others, which can reallocate
    // routines_ and leave e dangling.
    auto h = e.h;
    int id = e.id;
    ++depth_;
    h.resume();
    --depth_;
    // The vector may have grown during the resume; find the entry again.
    for (auto& x : routines_) {
        if (x.id == id && h.done()) x.stopped = true;
    }
}

void Scheduler::stop(int id) {
    for (auto& e : routines_)
        if (e.id == id) e.stopped = true;
    sweep();
}

void Scheduler::stopAll(const std::string& name) {
    for (auto& e : routines_)
        if (e.name == name) e.stopped = true;
    sweep();
}

bool Scheduler::running(int id) const {
    for (auto& e : routines_)
        if (e.id == id) return !e.stopped;
    return false;
}

int Scheduler::countRunning(const std::string& name) const {
    int n = 0;
    for (auto& e : routines_)
        if (e.name == name && !e.stopped) ++n;
    return n;
}

void Scheduler::sweep() {
    if (depth_ > 0) return;  // never destroy a frame that is on the stack
    for (auto it = routines_.begin(); it != routines_.end();) {
        if (it->stopped) {
            if (it->h) it->h.destroy();
            it = routines_.erase(it);
        } else {
            ++it;
        }
    }
}

int Scheduler::onFrame(std::function<void(double)> fn) {
    int id = nextCb_++;
    frameCbs_[id] = std::move(fn);
    return id;
}

int Scheduler::onFixedStep(std::function<void()> fn) {
    int id = nextCb_++;
    fixedCbs_[id] = std::move(fn);
    return id;
}

void Scheduler::removeCallback(int id) {
    frameCbs_.erase(id);
    fixedCbs_.erase(id);
}

void Scheduler::runRoutinesUpTo(Micros t) {
    // Resume, in order of wake time and then start order, every routine due by t.
    while (true) {
        Micros best = std::numeric_limits<Micros>::max();
        int bestId = 0;
        for (auto& e : routines_) {
            if (e.stopped || !e.h || e.h.done()) continue;
            Micros w = e.h.promise().wakeAt;
            // The strict comparison keeps the first of equal wake times, and entries are appended
            // in start order.
            if (w <= t && w < best) {
                best = w;
                bestId = e.id;
            }
        }
        // Ids begin at 1, so 0 means that nothing is due.
        if (!bestId) break;
        if (best > now_) now_ = best;
        for (auto& e : routines_) {
            if (e.id == bestId) {
                resume(e);
                break;
            }
        }
        sweep();
    }
}

void Scheduler::frame(double dt) {
    Micros end = now_ + std::max<Micros>(0, toMicros(dt));
    while (nextFixed_ <= end) {
        // A routine due exactly at the step runs after the step's callbacks. frame(0.05) from time
        // 0 does steps at 20000 and 40000, then ends at 50000.
        runRoutinesUpTo(nextFixed_ - 1);
        now_ = nextFixed_;
        nextFixed_ += fixedStep;
        // Looping over a copy lets callbacks add or remove callbacks; the count check skips one
        // removed meanwhile.
        auto cbs = fixedCbs_;
        for (auto& [id, fn] : cbs)
            if (fixedCbs_.count(id)) fn();
    }
    runRoutinesUpTo(end);
    now_ = end;
    auto cbs = frameCbs_;
    for (auto& [id, fn] : cbs)
        if (frameCbs_.count(id)) fn(dt);
}

void Scheduler::advance(Micros total, Micros frameLen) {
    // A length of zero or less would keep the loop below from progressing.
    if (frameLen <= 0) frameLen = 33333;
    Micros target = now_ + total;
    while (now_ < target) {
        // The last frame is cut to fit: 50000 runs as 33333 and 16667.
        Micros step = std::min(frameLen, target - now_);
        frame(static_cast<double>(step) / 1e6);
    }
}

}  // namespace eng
