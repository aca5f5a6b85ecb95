/*
 * Routes the plain, array and nothrow forms of global operator new, and the matching deletes,
 * through one Allocate and Free pair that keeps process-wide byte totals. The thread's client mark
 * is read once, when a block is made, and travels with it, so a block that a client thread
 * releases is still subtracted if an unmarked thread made it. The totals hold requested bytes,
 * without the header. A client thread has to call MarkClientThread before it allocates, as its
 * earlier blocks stay counted.
 */
#include "tests/server/alloc_counter.hpp"

#include <atomic>
#include <cstdlib>
#include <new>

namespace servertest {
namespace {

std::atomic<std::size_t> live{0};
std::atomic<std::size_t> peak{0};
thread_local bool clientThread = false;

// Each block carries its size and whether it was counted, in a header that keeps the
// alignment operator new promises.
struct alignas(std::max_align_t) Header {
    std::size_t size;
    bool counted;
};

void* Allocate(std::size_t n) {
    auto* h = static_cast<Header*>(std::malloc(sizeof(Header) + n));
    if (h == nullptr) return nullptr;
    h->size = n;
    h->counted = !clientThread;
    if (h->counted) {
        std::size_t now = live.fetch_add(n, std::memory_order_relaxed) + n;
        std::size_t seen = peak.load(std::memory_order_relaxed);
        // A failed exchange reloads seen, so the loop ends once another thread has stored a peak
        // at least as high: with now 150 and seen 100, a rival's 200 stops it.
        while (now > seen && !peak.compare_exchange_weak(seen, now, std::memory_order_relaxed)) {
        }
    }
    return h + 1;
}

void Free(void* p) {
    if (p == nullptr) return;
    Header* h = static_cast<Header*>(p) - 1;
    if (h->counted) live.fetch_sub(h->size, std::memory_order_relaxed);
    std::free(h);
}

}  // namespace

std::size_t AllocCounter::Live() { return live.load(); }
std::size_t AllocCounter::Peak() { return peak.load(); }
void AllocCounter::ResetPeak() { peak.store(live.load()); }
void AllocCounter::MarkClientThread() { clientThread = true; }

}  // namespace servertest

void* operator new(std::size_t n) {
    if (void* p = servertest::Allocate(n)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t n) {
    if (void* p = servertest::Allocate(n)) return p;
    throw std::bad_alloc();
}
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
    return servertest::Allocate(n);
}
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept {
    return servertest::Allocate(n);
}
void operator delete(void* p) noexcept { servertest::Free(p); }
void operator delete[](void* p) noexcept { servertest::Free(p); }
void operator delete(void* p, std::size_t) noexcept { servertest::Free(p); }
void operator delete[](void* p, std::size_t) noexcept { servertest::Free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { servertest::Free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { servertest::Free(p); }
