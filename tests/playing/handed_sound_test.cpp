// A voice plays what it was handed when it started: an edit of its slice
// while it sounds reaches it only at its next start.
#include <gtest/gtest.h>

#include "audio/voice_fixture.h"

namespace norv::test {
namespace {

constexpr std::size_t kLoopFrames = 512;

TEST_F(VoiceTest, AnEditWhileTheSliceSoundsIsHeardFromItsNextStart) {
    auto slice = addSlice(0, kLoopFrames);
    slice->mode = SliceMode::Loop;
    playSlice(0);
    at(0.25, [&] {
        slice->pitch = 2;
        slice->volume = 0.5;
    });
    at(0.5, [] { playSlice(0); });
    const auto out = render();

    const auto restart = static_cast<std::size_t>(0.5 * kRate);
    const auto oldFaded = static_cast<std::size_t>(0.56 * kRate);  // the old voice's 50 ms fade and the new rise
    for (std::size_t n = static_cast<std::size_t>(0.01 * kRate); n < out.left.size(); ++n) {
        if (n >= restart && n < oldFaded) continue;
        const double expected =
            n < restart ? sampleAt(n % kLoopFrames) : 0.5 * sampleAt((2 * (n - restart)) % kLoopFrames);
        ASSERT_NEAR(out.left[n], expected, kTolerance) << "frame " << n;
    }
}

}  // namespace
}  // namespace norv::test
