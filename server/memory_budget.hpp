// One pool of bytes for everything a request may hold at once beyond its connection:
// the body being read, a save string's decoded and inflated text. Each request takes
// what it is about to hold before it allocates and gives it back when done, so the
// server's request memory stays under the pool's size whatever the number of
// connections; a request that cannot get its share in time is refused as busy.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <mutex>

namespace server {

class MemoryBudget {
public:
    explicit MemoryBudget(std::size_t bytes) : limit_(bytes) {}
    MemoryBudget(const MemoryBudget&) = delete;
    MemoryBudget& operator=(const MemoryBudget&) = delete;

    // Takes n bytes, waiting up to `wait` for others to give some back.
    bool Take(std::size_t n, std::chrono::milliseconds wait = std::chrono::milliseconds(0));
    void Give(std::size_t n);
    std::size_t Limit() const { return limit_; }
    std::size_t InUse();
    std::size_t Peak();

    // Bytes taken for one holder, given back when it ends.
    class Lease {
    public:
        Lease() = default;
        explicit Lease(MemoryBudget* budget) : budget_(budget) {}
        ~Lease() { Release(); }
        Lease(Lease&& other) noexcept : budget_(other.budget_), bytes_(other.bytes_) {
            other.bytes_ = 0;
        }
        Lease& operator=(Lease&& other) noexcept;
        Lease(const Lease&) = delete;
        Lease& operator=(const Lease&) = delete;

        // Raises the lease to at least n bytes.
        bool GrowTo(std::size_t n, std::chrono::milliseconds wait = std::chrono::milliseconds(0));
        // Gives back what is held beyond n bytes.
        void ShrinkTo(std::size_t n);
        void Release();
        std::size_t Bytes() const { return bytes_; }

    private:
        MemoryBudget* budget_ = nullptr;
        std::size_t bytes_ = 0;
    };

private:
    const std::size_t limit_;
    std::mutex mutex_;
    std::condition_variable freed_;
    std::size_t used_ = 0;
    std::size_t peak_ = 0;
};

}  // namespace server
