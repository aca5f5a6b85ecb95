// Counts the bytes live through operator new on the threads that are not marked as
// clients, so a test can bound what the server holds while clients in the same process
// send it requests. The replacement operators are in alloc_counter.cpp.
#pragma once

#include <cstddef>

namespace servertest {

struct AllocCounter {
    // Bytes live now and the most since the last ResetPeak.
    static std::size_t Live();
    static std::size_t Peak();
    static void ResetPeak();
    // Allocations made by this thread from now on are not counted.
    static void MarkClientThread();
};

}  // namespace servertest
