/*
 * Walks forward through the samples once, from the first sound over the held level to the fade and
 * the silence after it. Each stage checks that enough samples remain before the next reads them,
 * and `found` is written only when everything has passed.
 */
#include "support/captured_sound.h"

#include <gtest/gtest.h>

#include <cmath>

namespace norv::test {

void checkHeldThenFaded(const std::vector<float>& samples, double level, std::size_t riseFrames,
                        std::size_t fadeFrames, HeldSound& found) {
    std::size_t first = 0;
    while (first < samples.size() && samples[first] == 0.0f) ++first;
    ASSERT_LT(first, samples.size()) << "nothing heard";
    std::size_t fall = first + riseFrames + 1;
    ASSERT_LT(fall, samples.size());
    ASSERT_NEAR(samples[fall], level, 1e-6) << "level after the rise";
    while (fall < samples.size() && std::abs(samples[fall] - level) < 1e-6) ++fall;
    ASSERT_LT(fall + fadeFrames + 1, samples.size()) << "never stopped";
    const double from = samples[fall - 1];
    // The first fade frame is already one step down: over 4 frames, 3/4, 1/2, 1/4 and 0.
    for (std::size_t k = 0; k < fadeFrames; ++k)
        ASSERT_NEAR(samples[fall + k], from * (1.0 - static_cast<double>(k + 1) / fadeFrames), 1e-5)
            << "fade-out frame " << k;
    for (std::size_t n = fall + fadeFrames; n < samples.size(); ++n) ASSERT_EQ(samples[n], 0.0f) << "frame " << n;
    found = {first, fall};
}

}  // namespace norv::test
