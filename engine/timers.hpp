#pragma once
// One-shot and repeating timers on scaled time (first delay, then period). A timer
// belongs to a component and ends with it; it can be cancelled by its id.
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace engine {

class Component;

class Timers {
public:
    // A timer whose period has passed several times within one frame (a high time
    // scale) fires once per period passed, up to this many times a frame.
    static constexpr int kMaxCatchUpPerFrame = 10000;

    int Once(const Component* owner, double now, double delay, std::function<void()> fn);
    int Repeat(const Component* owner, double now, double firstDelay, double period,
               std::function<void()> fn);
    void Cancel(int id);
    void CancelOwnedBy(const Component* owner);
    bool Active(int id) const;
    // Fires every timer that is due at scaled time `now`, in order of due time.
    void Fire(double now);
    std::size_t Count() const;
    // The scaled time the earliest live timer is due at; none without timers.
    std::optional<double> NextDue() const;

private:
    struct Timer {
        int id;
        const Component* owner;
        double due;
        double period;  // 0 for a one-shot timer
        std::function<void()> fn;
        bool cancelled = false;
    };
    std::vector<Timer> timers_;
    int nextId_ = 1;
};

}  // namespace engine
