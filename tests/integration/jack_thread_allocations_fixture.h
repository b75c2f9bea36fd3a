#pragma once
// Counts allocations on JACK's threads: while marking is on, every thread the
// JACK client library starts in this program (the process threads of each
// client opened afterwards) is marked, and memory taken or given back on a
// marked thread is counted.
#include <atomic>

namespace norv::test {

struct JackThreadAllocations {
    static std::atomic<long> allocations;
    static std::atomic<long> frees;
    static std::atomic<int> threadsStarted;

    // Marks the threads of JACK clients opened from now on, until stop.
    static void startMarking();
    static void stopMarking();
    static void resetCounts() {
        allocations = 0;
        frees = 0;
    }
};

}  // namespace norv::test
