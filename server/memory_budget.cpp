/*
 * Counts bytes against a fixed limit without allocating them. Take waits on freed_ until the
 * request fits, Give returns bytes and wakes the waiters, and a Lease tracks one holder's share so
 * that its destructor can give it back.
 */
#include "server/memory_budget.hpp"

namespace server {

bool MemoryBudget::Take(std::size_t n, std::chrono::milliseconds wait) {
    if (n == 0) return true;
    // More than the whole limit could never fit, so this fails at once instead of waiting.
    if (n > limit_) return false;
    std::unique_lock lock(mutex_);
    if (!freed_.wait_for(lock, wait, [&] { return used_ + n <= limit_; })) return false;
    used_ += n;
    if (used_ > peak_) peak_ = used_;
    return true;
}

void MemoryBudget::Give(std::size_t n) {
    if (n == 0) return;
    {
        std::lock_guard lock(mutex_);
        used_ -= n;
    }
    // Waiters want different amounts, so all are woken and each tests its own n.
    freed_.notify_all();
}

std::size_t MemoryBudget::InUse() {
    std::lock_guard lock(mutex_);
    return used_;
}

std::size_t MemoryBudget::Peak() {
    std::lock_guard lock(mutex_);
    return peak_;
}

MemoryBudget::Lease& MemoryBudget::Lease::operator=(Lease&& other) noexcept {
    if (this != &other) {
        Release();
        budget_ = other.budget_;
        bytes_ = other.bytes_;
        other.bytes_ = 0;
    }
    return *this;
}

bool MemoryBudget::Lease::GrowTo(std::size_t n, std::chrono::milliseconds wait) {
    if (n <= bytes_) return true;
    if (budget_ == nullptr || !budget_->Take(n - bytes_, wait)) return false;
    bytes_ = n;
    return true;
}

void MemoryBudget::Lease::ShrinkTo(std::size_t n) {
    if (n >= bytes_) return;
    if (budget_ != nullptr) budget_->Give(bytes_ - n);
    bytes_ = n;
}

void MemoryBudget::Lease::Release() {
    if (budget_ != nullptr && bytes_ > 0) budget_->Give(bytes_);
    bytes_ = 0;
}

}  // namespace server
