// The hits of a flam placed ahead in one go, rendered offline: each cuts the
// one before it as it begins, and silencing those not begun leaves the one
// that sounds whole.
#include <gtest/gtest.h>

#include <array>

#include "audio/placed_hits.h"
#include "audio/sound_target.h"
#include "voice_fixture.h"

namespace norv::test {
namespace {

// Hits at 0.25 s, 0.375 s and 0.5 s of a 0.5 s slice at volume 0.5 with a
// 1 ms fade-in and a 100 ms fade-out.
constexpr std::array<double, 3> kHits{0.25, 0.375, 0.5};

class PlacedHitsTest : public VoiceTest {
protected:
    void SetUp() override {
        VoiceTest::SetUp();
        addSlice(0, 2048, 1, 100)->volume = 0.5;
    }
    // One hit from `start` of the slice's frames under `shape`.
    static double hit(std::size_t n, double start, const Envelope& shape) {
        const auto first = static_cast<std::size_t>(start * kRate);
        return n >= first && n < first + 2048 ? sampleAt(n - first) * shape(timeOf(n)) : 0.0;
    }
    static Envelope whole(double start) {
        return {{{start, 0}, {start + 0.001, 0.5}, {start + 0.4, 0.5}, {start + 0.5, 0}}};
    }
    static Envelope cutAt(double start, double cut) {
        return {{{start, 0}, {start + 0.001, 0.5}, {cut, 0.5}, {cut + 0.1, 0}}};
    }

    PlacedHits hits;
};

TEST_F(PlacedHitsTest, EachHitCutsTheOneBeforeAsItBegins) {
    placeSliceHits(hits, SoundTarget::live(), 0, kHits);
    const auto out = render();
    expectFrames(out.left, [&](std::size_t n) {
        return hit(n, kHits[0], cutAt(kHits[0], kHits[1])) + hit(n, kHits[1], cutAt(kHits[1], kHits[2])) +
               hit(n, kHits[2], whole(kHits[2]));
    }, "left");
    EXPECT_TRUE(state.playingSources.contains(VoiceKey{0})) << "the last hit is the slice's voice";
}

TEST_F(PlacedHitsTest, SilencedBetweenTheHitsTheFirstPlaysWholeAndTheOthersNever) {
    placeSliceHits(hits, SoundTarget::live(), 0, kHits);
    bool registered = false;
    at(0.3125, [&] {
        hits.silenceNotBegun(SoundTarget::live());
        registered = state.playingSources.contains(VoiceKey{0});
    });
    const auto out = render();
    expectFrames(out.left, [&](std::size_t n) { return hit(n, kHits[0], whole(kHits[0])); }, "left");
    EXPECT_TRUE(registered) << "the hit that sounds is not the slice's voice again";
}

}  // namespace
}  // namespace norv::test
