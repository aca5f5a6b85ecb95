#pragma once
// Stepped tasks: C++20 coroutines that wait for scaled or real time, a frame, the end
// of the frame, a condition (a web reply) or another task, and then go on. A task is
// started on a component and runs until it returns or its component is destroyed; it
// keeps running while its node is hidden. The first stretch runs at once, up to the
// first wait.
//
// Never write a lambda inside a co_await expression (co_await WaitUntil{<a lambda>}):
// GCC 12 destroys that closure twice when the task is destroyed while it waits, which
// frees its captures twice. Name the awaiter first (`auto w = WaitUntil{...}; co_await
// w;`) or use a function that builds it (`WaitWeb`). A test scans the sources for it.
#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace engine {

class Component;
class Scheduler;

struct TaskState {
    enum class Wait { None, NextFrame, EndOfFrame, ScaledUntil, RealUntil, Condition, Task };
    std::coroutine_handle<> handle;
    Scheduler* scheduler = nullptr;
    Component* owner = nullptr;
    Wait wait = Wait::None;
    double until = 0;
    std::int64_t frame = 0;
    std::function<bool()> condition;
    std::shared_ptr<TaskState> continuation;  // a task awaiting this one
    bool started = false;
    bool done = false;
    bool stopped = false;
    bool running = false;  // inside its own stretch right now
    std::string error;     // an exception that ended the task
};

class Task {
public:
    struct promise_type {
        std::shared_ptr<TaskState> state = std::make_shared<TaskState>();
        Task get_return_object() {
            state->handle = std::coroutine_handle<promise_type>::from_promise(*this);
            return Task(state);
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();
    };

    Task() = default;
    Task(Task&& other) noexcept : state_(std::move(other.state_)) {}
    Task& operator=(Task&& other) noexcept;
    Task(const Task&) = delete;
    Task& operator=(const Task&) = delete;
    ~Task();

    // Awaiting a task starts it as a child of the awaiting task; the parent goes on
    // the moment the child ends.
    struct Awaiter {
        std::shared_ptr<TaskState> child;
        bool await_ready() const noexcept { return false; }
        bool await_suspend(std::coroutine_handle<promise_type> parent);
        void await_resume() const noexcept {}
    };
    Awaiter operator co_await() &&;

private:
    friend class Scheduler;
    explicit Task(std::shared_ptr<TaskState> state) : state_(std::move(state)) {}
    std::shared_ptr<TaskState> state_;
};

// What a caller keeps of a started task.
class TaskHandle {
public:
    TaskHandle() = default;
    explicit TaskHandle(std::shared_ptr<TaskState> s) : state_(std::move(s)) {}
    bool Valid() const { return state_ != nullptr; }
    bool Done() const { return !state_ || state_->done; }
    const std::string& Error() const;
    void Stop();

    struct Awaiter {
        std::shared_ptr<TaskState> other;
        bool await_ready() const noexcept { return !other || other->done; }
        void await_suspend(std::coroutine_handle<Task::promise_type> self);
        void await_resume() const noexcept {}
    };
    Awaiter operator co_await() const { return Awaiter{state_}; }

private:
    std::shared_ptr<TaskState> state_;
};

// Waits. Each is used as `co_await WaitSeconds(2);` inside a Task.
struct WaitSeconds {  // scaled time: runs n times as fast at time scale n, never at 0
    double seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<Task::promise_type> h) const;
    void await_resume() const noexcept {}
};
struct WaitRealSeconds {  // unscaled time
    double seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<Task::promise_type> h) const;
    void await_resume() const noexcept {}
};
struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<Task::promise_type> h) const;
    void await_resume() const noexcept {}
};
struct EndOfFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<Task::promise_type> h) const;
    void await_resume() const noexcept {}
};
struct WaitUntil {  // checked once a frame, after the web replies are delivered
    std::function<bool()> condition;
    bool await_ready() const { return condition(); }
    void await_suspend(std::coroutine_handle<Task::promise_type> h) const;
    void await_resume() const noexcept {}
};
// A web reply: anything with a Done() member, such as the HTTP client's request.
template <class Request>
WaitUntil WaitWeb(std::shared_ptr<Request> request) {
    return WaitUntil{[request] { return !request || request->Done(); }};
}

// The time source a scheduler reads.
struct Clocks {
    double scaled = 0;
    double real = 0;
    std::int64_t frame = 0;
};

class Scheduler {
public:
    explicit Scheduler(const Clocks* clocks) : clocks_(clocks) {}
    ~Scheduler();
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;

    TaskHandle Start(Task task, Component* owner);
    // Resumes the tasks whose waits are over; end-of-frame waits only when asked.
    void ResumeDue(bool endOfFrame);
    void StopOwnedBy(const Component* owner);
    void StopAll();
    std::size_t Count() const;
    const Clocks& clocks() const { return *clocks_; }
    // The earliest ends of the waits on scaled and on real time of live tasks.
    struct TimedWaits {
        std::optional<double> scaled;
        std::optional<double> real;
    };
    TimedWaits NextTimedWaits() const;

private:
    friend class Task;
    friend class TaskHandle;
    void Resume(const std::shared_ptr<TaskState>& state);
    void Finish(const std::shared_ptr<TaskState>& state);
    void Kill(const std::shared_ptr<TaskState>& state);
    bool Due(const TaskState& s, bool endOfFrame) const;

    const Clocks* clocks_;
    std::vector<std::shared_ptr<TaskState>> tasks_;
};

}  // namespace engine
