#pragma once
// Reading the shape of one voice out of a captured output channel.
#include <cstddef>
#include <vector>

namespace norv::test {

struct HeldSound {
    std::size_t onset = 0;  // first frame that is not silent
    std::size_t fall = 0;   // first frame of the fade-out
};

// Checks that `samples` hold one voice of constant material: silence, a rise
// to `level` within `riseFrames`, that level held, then a straight fall to 0
// over `fadeFrames` and silence to the end. Fills `found`. Fails the running
// test otherwise: call inside ASSERT_NO_FATAL_FAILURE.
void checkHeldThenFaded(const std::vector<float>& samples, double level, std::size_t riseFrames,
                        std::size_t fadeFrames, HeldSound& found);

}  // namespace norv::test
