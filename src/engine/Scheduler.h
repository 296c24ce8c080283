#pragma once
// Virtual clock and routine scheduler. Time is counted in whole microseconds so that
// periods such as 0.3 s and 0.075 s add up exactly.
#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace eng {

using Micros = int64_t;
inline Micros toMicros(double seconds) {
    return static_cast<Micros>(seconds * 1e6 + (seconds >= 0 ? 0.5 : -0.5));
}

class Scheduler;

// A resumable routine: a coroutine that waits with `co_await wait(seconds)`.
class Routine {
  public:
    struct promise_type {
        Micros wakeAt = 0;
        Routine get_return_object() {
            return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { std::terminate(); }
    };
    Routine() = default;
    explicit Routine(std::coroutine_handle<promise_type> h) : h_(h) {}
    Routine(Routine&& o) noexcept : h_(o.h_) { o.h_ = {}; }
    Routine& operator=(Routine&& o) noexcept;
    Routine(const Routine&) = delete;
    ~Routine();
    std::coroutine_handle<promise_type> release() {
        auto h = h_;
        h_ = {};
        return h;
    }

  private:
    std::coroutine_handle<promise_type> h_;
};

// Awaitable: suspends the routine for a number of seconds of (virtual) real time.
struct Wait {
    double seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<Routine::promise_type> h) const noexcept;
    void await_resume() const noexcept {}
};
inline Wait wait(double seconds) { return Wait{seconds}; }

class Scheduler {
  public:
    static constexpr Micros fixedStep = 20000;  // 50 fixed steps per second

    Scheduler();
    ~Scheduler();

    Micros now() const { return now_; }
    double seconds() const { return static_cast<double>(now_) / 1e6; }

    // Starts a routine; it runs its first part at once. Returns its id.
    int start(Routine r, std::string name = {});
    // Stops a routine; it never resumes. Safe to call from inside any routine or callback.
    void stop(int id);
    bool running(int id) const;
    // Stops every routine of that name.
    void stopAll(const std::string& name);
    int countRunning(const std::string& name) const;

    int onFrame(std::function<void(double dt)> fn);
    int onFixedStep(std::function<void()> fn);
    void removeCallback(int id);

    // Advances time by dt, running fixed steps, one frame at the end and every routine
    // whose wake time falls inside, in time order (ties by start order).
    void frame(double dt);
    // Advances exactly `total` microseconds in frames of at most `frameLen`.
    void advance(Micros total, Micros frameLen = 33333);

  private:
    friend struct Wait;
    struct Entry {
        int id;
        std::string name;
        std::coroutine_handle<Routine::promise_type> h;
        bool stopped = false;
    };
    void runRoutinesUpTo(Micros t);
    void resume(Entry& e);
    void sweep();

    Micros now_ = 0;
    Micros nextFixed_ = fixedStep;
    int nextId_ = 1;
    int nextCb_ = 1;
    std::vector<Entry> routines_;
    std::map<int, std::function<void(double)>> frameCbs_;
    std::map<int, std::function<void()>> fixedCbs_;
    int depth_ = 0;
};

// The scheduler that `wait` registers with (the game's one scheduler).
Scheduler*& currentScheduler();

}  // namespace eng
