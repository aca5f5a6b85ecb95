#include "engine/step_pacer.hpp"

#include <cmath>

namespace engine {

int StepPacer::TakeDue(double nowSeconds) {
    // A clock read a hair before a step boundary must not lose that step for a whole
    // frame to rounding.
    const double elapsed = (nowSeconds - start_) / kStep + 1e-6;
    if (!(elapsed > 0)) return 0;
    const auto target = static_cast<std::int64_t>(std::floor(elapsed));
    if (target - taken_ > maxCatchUp_) taken_ = target - maxCatchUp_;
    const auto due = static_cast<int>(target > taken_ ? target - taken_ : 0);
    taken_ += due;
    return due;
}

}  // namespace engine
