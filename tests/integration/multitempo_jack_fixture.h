#pragma once
// Two multi-tempo players on the program's output, opened on the JACK server
// of the test run: slice 0 panned hard left at 60 BPM, slice 1 hard right at
// 90 BPM, each a 50 ms burst of a constant value, so every hit shows in the
// captured channels as an onset after silence.
#include <cmath>
#include <memory>
#include <vector>

#include "integration/voices_jack_fixture.h"
#include "model/state.h"

namespace norv::test {

class MultiTempoOnJack : public VoicesOnJackTest {
protected:
    static constexpr double kBurstValue = 0.5;

    void openPlayers(const std::string& name, double captureSeconds) {
        ASSERT_NO_FATAL_FAILURE(openOutput(name, captureSeconds));
        if (IsSkipped()) return;
        loadSample(1, [](std::size_t) { return kBurstValue; });
        for (double pan : {-1.0, 1.0}) {
            auto slice = std::make_shared<Slice>();
            slice->end = 0.05;
            slice->pan = pan;
            slice->fadeIn = 1;
            slice->fadeOut = 1;
            state.slices.push_back(slice);
        }
        state.multiTempoSlices = {MultiTempoSlot{0, 60, 100, true, std::nullopt},
                                  MultiTempoSlot{1, 90, 100, true, std::nullopt}};
    }
    void TearDown() override {
        state.multiTempoSlices.clear();
        state.multiTempoPlaying = false;
        VoicesOnJackTest::TearDown();
    }

    // Frames where sound begins after at least `quiet` silent frames. A hard
    // pan leaves the other side a residue far below this threshold.
    static std::vector<std::size_t> onsets(const std::vector<float>& x, std::size_t quiet) {
        constexpr float kSilence = 1e-4f;
        std::vector<std::size_t> found;
        std::size_t silent = quiet;
        for (std::size_t i = 0; i < x.size(); ++i) {
            if (std::abs(x[i]) < kSilence) {
                ++silent;
                continue;
            }
            if (silent >= quiet) found.push_back(i);
            silent = 0;
        }
        return found;
    }
};

}  // namespace norv::test
