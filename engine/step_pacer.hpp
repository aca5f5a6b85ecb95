#pragma once
// Fixed 1/60 s steps against a monotonic clock, for a frame loop that runs in real time.
// After a stall only a bounded number of steps is run at once: minutes of play are not
// replayed in a burst. The gap is not lost: the runtime's real clock follows the same
// monotonic clock, so the first step after the stall sees it.
#include <cstdint>

namespace engine {

class StepPacer {
public:
    static constexpr double kStep = 1.0 / 60.0;
    static constexpr int kMaxCatchUp = 30;

    explicit StepPacer(double startSeconds, int maxCatchUp = kMaxCatchUp)
        : start_(startSeconds), maxCatchUp_(maxCatchUp) {}

    // How many steps fall due at `nowSeconds` (at most the catch-up bound); they count as
    // run from here on.
    int TakeDue(double nowSeconds);
    // The monotonic time the next step falls due at.
    double NextStepAt() const { return start_ + static_cast<double>(taken_ + 1) * kStep; }
    std::int64_t taken() const { return taken_; }

private:
    double start_;
    int maxCatchUp_;
    std::int64_t taken_ = 0;
};

}  // namespace engine
