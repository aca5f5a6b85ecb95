/*
 * Keeps the timers in one list and fires the due ones by time. Callers pass in the current time;
 * no clock is read here. Cancelling only marks an entry: the queries skip marked ones, and the end
 * of Fire removes them.
 */
#include "engine/timers.hpp"

#include <algorithm>

namespace engine {

namespace {
constexpr double kTimeEpsilon = 1e-9;
// A zero or negative period would fire without end within one frame.
constexpr double kMinPeriod = 1e-4;
}  // namespace

int Timers::Once(const Component* owner, double now, double delay, std::function<void()> fn) {
    int id = nextId_++;
    timers_.push_back(Timer{id, owner, now + std::max(0.0, delay), 0.0, std::move(fn)});
    return id;
}

int Timers::Repeat(const Component* owner, double now, double firstDelay, double period,
                   std::function<void()> fn) {
    int id = nextId_++;
    // A period of 0 is raised to 1e-4, which also keeps it apart from the 0 that marks a one-shot
    // timer.
    timers_.push_back(Timer{id, owner, now + std::max(0.0, firstDelay),
                            std::max(kMinPeriod, period), std::move(fn)});
    return id;
}

void Timers::Cancel(int id) {
    for (auto& t : timers_) {
        if (t.id == id) t.cancelled = true;
    }
}

void Timers::CancelOwnedBy(const Component* owner) {
    for (auto& t : timers_) {
        if (t.owner == owner) t.cancelled = true;
    }
}

bool Timers::Active(int id) const {
    return std::any_of(timers_.begin(), timers_.end(),
                       [id](const Timer& t) { return t.id == id && !t.cancelled; });
}

void Timers::Fire(double now) {
    int fired = 0;
    for (;;) {
        // The earliest due timer first; a callback may add or cancel timers.
        int best = -1;
        for (int i = 0; i < static_cast<int>(timers_.size()); ++i) {
            const Timer& t = timers_[i];
            if (t.cancelled || t.due > now + kTimeEpsilon) continue;
            // The strict comparison makes timers with equal due times fire in the order they were
            // added.
            if (best < 0 || t.due < timers_[best].due) best = i;
        }
        if (best < 0 || fired >= kMaxCatchUpPerFrame) break;
        ++fired;
        Timer& t = timers_[best];
        // Copied because the callback may add a timer, and a reallocation of timers_ would destroy
        // the function while it runs.
        std::function<void()> fn = t.fn;
        if (t.period > 0) {
            // Stepping from the due time, not from now, keeps the rhythm: with period 0.5 and due
            // 1.0, Fire(2.1) runs it for 1.0, 1.5 and 2.0 and leaves 2.5.
            t.due += t.period;
        } else {
            t.cancelled = true;
        }
        fn();
    }
    std::erase_if(timers_, [](const Timer& t) { return t.cancelled; });
}

std::size_t Timers::Count() const {
    return static_cast<std::size_t>(
        std::count_if(timers_.begin(), timers_.end(), [](const Timer& t) { return !t.cancelled; }));
}

std::optional<double> Timers::NextDue() const {
    std::optional<double> best;
    for (const Timer& t : timers_) {
        if (!t.cancelled && (!best || t.due < *best)) best = t.due;
    }
    return best;
}

}  // namespace engine
