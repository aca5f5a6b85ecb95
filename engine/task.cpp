/*
 * Runs coroutine tasks in stretches, each lasting up to the task's next wait. An awaiter writes
 * what the task waits for into its shared TaskState; ResumeDue tests that against the clocks and
 * resumes the coroutine. A wait on another task is not polled: Finish or Kill of the awaited task
 * resumes the waiting one through its continuation. Once a task is started the scheduler frees its
 * frame, and a null handle marks a frame that is gone.
 */
#include "engine/task.hpp"

#include <algorithm>
#include <cstdio>

namespace engine {

namespace {
// Comparisons of accumulated frame times must not miss a due wait by a rounding
// error of the sum of 1/60 steps.
constexpr double kTimeEpsilon = 1e-9;

TaskState& StateOf(std::coroutine_handle<Task::promise_type> h) { return *h.promise().state; }
}  // namespace

// The exception stops here and does not reach the caller of resume(). The coroutine then goes to
// its final suspend point and Finish treats it as ended, so a parent awaiting it goes on without
// seeing the exception.
void Task::promise_type::unhandled_exception() {
    try {
        std::rethrow_exception(std::current_exception());
    } catch (const std::exception& e) {
        state->error = e.what();
    } catch (...) {
        state->error = "unknown exception";
    }
    std::fprintf(stderr, "task ended by an exception: %s\n", state->error.c_str());
}

Task& Task::operator=(Task&& other) noexcept {
    if (this != &other) {
        this->~Task();
        state_ = std::move(other.state_);
    }
    return *this;
}

Task::~Task() {
    // A task that was never started still owns its coroutine frame.
    if (state_ && !state_->started && state_->handle) {
        auto h = state_->handle;
        // state_ keeps the TaskState alive while destroying the frame drops the promise's own
        // reference to it.
        state_->handle = nullptr;
        h.destroy();
    }
}

// Moving the state out leaves this Task empty, so its destructor frees nothing.
Task::Awaiter Task::operator co_await() && { return Awaiter{std::move(state_)}; }

// Returning false lets the parent go on without suspending. The child gets the parent's owner, so
// StopOwnedBy reaches both.
bool Task::Awaiter::await_suspend(std::coroutine_handle<promise_type> parent) {
    TaskState& p = StateOf(parent);
    if (!child || !p.scheduler) return false;
    Task task(child);
    TaskHandle started = p.scheduler->Start(std::move(task), p.owner);
    if (started.Done()) return false;  // finished in its first stretch: go straight on
    p.wait = TaskState::Wait::Task;
    // Set only once Start has returned with the child still waiting: a child that ends in its
    // first stretch finds no continuation, so the parent is not resumed a second time.
    child->continuation = parent.promise().state;
    return true;
}

const std::string& TaskHandle::Error() const {
    static const std::string none;
    return state_ ? state_->error : none;
}

void TaskHandle::Stop() {
    if (state_ && !state_->done && state_->scheduler) state_->scheduler->Kill(state_);
}

void TaskHandle::Awaiter::await_suspend(std::coroutine_handle<Task::promise_type> self) {
    StateOf(self).wait = TaskState::Wait::Task;
    other->continuation = self.promise().state;
}

void WaitSeconds::await_suspend(std::coroutine_handle<Task::promise_type> h) const {
    TaskState& s = StateOf(h);
    s.wait = TaskState::Wait::ScaledUntil;
    // An absolute time: a wait of 2 begun at scaled time 10 ends at 12. The frame is kept too, so
    // a wait of 0 still lasts into the next frame.
    s.until = s.scheduler->clocks().scaled + seconds;
    s.frame = s.scheduler->clocks().frame;
}

void WaitRealSeconds::await_suspend(std::coroutine_handle<Task::promise_type> h) const {
    TaskState& s = StateOf(h);
    s.wait = TaskState::Wait::RealUntil;
    s.until = s.scheduler->clocks().real + seconds;
    s.frame = s.scheduler->clocks().frame;
}

void NextFrame::await_suspend(std::coroutine_handle<Task::promise_type> h) const {
    TaskState& s = StateOf(h);
    s.wait = TaskState::Wait::NextFrame;
    s.frame = s.scheduler->clocks().frame;
}

void EndOfFrame::await_suspend(std::coroutine_handle<Task::promise_type> h) const {
    TaskState& s = StateOf(h);
    s.wait = TaskState::Wait::EndOfFrame;
    s.frame = s.scheduler->clocks().frame;
}

void WaitUntil::await_suspend(std::coroutine_handle<Task::promise_type> h) const {
    TaskState& s = StateOf(h);
    s.wait = TaskState::Wait::Condition;
    s.condition = condition;
    s.frame = s.scheduler->clocks().frame;
}

Scheduler::~Scheduler() { StopAll(); }

TaskHandle Scheduler::Start(Task task, Component* owner) {
    std::shared_ptr<TaskState> state = std::move(task.state_);
    if (!state || !state->handle || state->started) return TaskHandle(state);
    state->scheduler = this;
    state->owner = owner;
    state->started = true;
    // Listed before the first stretch runs, so that a StopOwnedBy called from within that stretch
    // finds the task.
    tasks_.push_back(state);
    Resume(state);
    return TaskHandle(state);
}

bool Scheduler::Due(const TaskState& s, bool endOfFrame) const {
    using W = TaskState::Wait;
    const Clocks& c = *clocks_;
    // Every wait lasts at least into the next frame, except end-of-frame, which is
    // due later in the frame it was asked in.
    switch (s.wait) {
        case W::None:
            return !endOfFrame;
        case W::EndOfFrame:
            return endOfFrame;
        case W::NextFrame:
            return !endOfFrame && c.frame > s.frame;
        case W::ScaledUntil:
            // With until at 12, a scaled time of 11.9999999999 is due and 11.99 is not.
            return !endOfFrame && c.frame > s.frame && c.scaled + kTimeEpsilon >= s.until;
        case W::RealUntil:
            return !endOfFrame && c.frame > s.frame && c.real + kTimeEpsilon >= s.until;
        case W::Condition:
            return !endOfFrame && s.condition && s.condition();
        case W::Task:
            return false;  // resumed by the awaited task's end
    }
    return false;
}

Scheduler::TimedWaits Scheduler::NextTimedWaits() const {
    TimedWaits out;
    auto earliest = [](std::optional<double>& best, double until) {
        if (!best || until < *best) best = until;
    };
    for (const auto& s : tasks_) {
        if (s->done || s->stopped) continue;
        if (s->wait == TaskState::Wait::ScaledUntil) earliest(out.scaled, s->until);
        if (s->wait == TaskState::Wait::RealUntil) earliest(out.real, s->until);
    }
    return out;
}

void Scheduler::ResumeDue(bool endOfFrame) {
    // A resumed task may start others, which grows tasks_ and would invalidate the iteration, so
    // the loop walks a copy.
    auto snapshot = tasks_;
    for (auto& s : snapshot) {
        if (s->done || s->stopped) continue;
        if (Due(*s, endOfFrame)) Resume(s);
    }
    std::erase_if(tasks_, [](const std::shared_ptr<TaskState>& s) { return s->done; });
}

void Scheduler::Resume(const std::shared_ptr<TaskState>& state) {
    if (state->done || !state->handle) return;
    // Cleared before the stretch, because the next co_await inside it fills these fields again.
    state->wait = TaskState::Wait::None;
    state->condition = nullptr;
    auto h = state->handle;
    state->running = true;
    h.resume();
    state->running = false;
    if (state->stopped) {
        // Stopped from inside its own stretch: the frame could not be freed then.
        if (state->handle) {
            state->handle = nullptr;
            h.destroy();
        }
        return;
    }
    if (!state->done && h.done()) Finish(state);
}

void Scheduler::Finish(const std::shared_ptr<TaskState>& state) {
    // Destroying the frame runs the destructors of the task's locals. With done set first, a
    // Stop() called from one of them does nothing.
    state->done = true;
    auto h = state->handle;
    state->handle = nullptr;
    auto next = std::move(state->continuation);
    if (h) h.destroy();
    if (next && !next->done && !next->stopped) Resume(next);
}

void Scheduler::Kill(const std::shared_ptr<TaskState>& state) {
    if (state->done && !state->running) return;
    state->stopped = true;
    state->done = true;
    auto next = std::move(state->continuation);
    // A coroutine may be destroyed only while it is suspended, so a running one is just marked
    // here and Resume frees it when its stretch returns.
    if (!state->running) {
        auto h = state->handle;
        state->handle = nullptr;
        if (h) h.destroy();
    }
    // A task that awaited the stopped one goes on rather than hanging for ever.
    if (next && !next->done && !next->stopped) Resume(next);
}

void Scheduler::StopOwnedBy(const Component* owner) {
    auto snapshot = tasks_;
    // Mark first, so no task of this owner is resumed as another's continuation.
    for (auto& s : snapshot) {
        if (s->owner == owner && !s->done) s->stopped = true;
    }
    for (auto& s : snapshot) {
        if (s->owner == owner && s->stopped) Kill(s);
    }
    std::erase_if(tasks_, [](const std::shared_ptr<TaskState>& s) { return s->done; });
}

void Scheduler::StopAll() {
    auto snapshot = tasks_;
    for (auto& s : snapshot) Kill(s);
    tasks_.clear();
}

// Ended tasks can stay in the list until the next sweep, so they are left out.
std::size_t Scheduler::Count() const {
    return static_cast<std::size_t>(
        std::count_if(tasks_.begin(), tasks_.end(), [](const auto& s) { return !s->done; }));
}

}  // namespace engine
