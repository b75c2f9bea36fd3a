// The factor a slice is stretched by, and when there is none.
#include <gtest/gtest.h>

#include <cmath>

#include "model/state.h"
#include "model/tempo_stretch.h"

namespace norv {
namespace {

// The expected ratio is the source tempo over the playing tempo. It is compared only for Stretched
// and OutOfRange; the value in the other rows is a filler.
struct PlanCase {
    const char* what;
    bool on;
    std::optional<double> source;
    double playing;
    StretchUse use;
    double ratio;
};

class StretchPlans : public testing::TestWithParam<PlanCase> {};

TEST_P(StretchPlans, FollowTheSwitchTheSourceTempoAndTheRange) {
    const PlanCase& c = GetParam();
    Project project;
    project.stretchToTempo = c.on;
    project.sourceBpm = c.source;
    const StretchPlan plan = stretchPlan(project, c.playing);
    EXPECT_EQ(plan.use, c.use);
    if (c.use == StretchUse::Stretched || c.use == StretchUse::OutOfRange) {
        EXPECT_DOUBLE_EQ(plan.ratio, c.ratio);
    }
    // An out-of-range plan still reports its ratio, but stretchRatio gives a value only when the
    // slice is really stretched.
    EXPECT_EQ(stretchRatio(project, c.playing).has_value(), c.use == StretchUse::Stretched);
}

// 96 / 120 gives 0.8. The limits 0.5 and 2.0 are themselves allowed, while 59.9 / 120 (about
// 0.499) and 240 / 119.9 (about 2.002) fall just outside.
INSTANTIATE_TEST_SUITE_P(
    TempoStretch, StretchPlans,
    testing::Values(PlanCase{"off", false, 96, 120, StretchUse::Off, 0},
                    PlanCase{"no source", true, std::nullopt, 120, StretchUse::NoSourceTempo, 0},
                    PlanCase{"faster", true, 96, 120, StretchUse::Stretched, 0.8},
                    PlanCase{"slower", true, 120, 80, StretchUse::Stretched, 1.5},
                    PlanCase{"half", true, 60, 120, StretchUse::Stretched, 0.5},
                    PlanCase{"double", true, 120, 60, StretchUse::Stretched, 2.0},
                    PlanCase{"too fast", true, 59.9, 120, StretchUse::OutOfRange, 59.9 / 120},
                    PlanCase{"too slow", true, 240, 119.9, StretchUse::OutOfRange, 240 / 119.9},
                    PlanCase{"same", true, 120, 120, StretchUse::Unneeded, 1}),
    [](const auto& info) {
        // GoogleTest accepts only letters, digits and underscores in these names, so "no source"
        // becomes "no_source".
        std::string name = info.param.what;
        for (char& c : name)
            if (c == ' ') c = '_';
        return name;
    });

TEST(TempoStretch, ATypedSourceTempoIsHeldToItsRangeWithOneDecimal) {
    EXPECT_EQ(heldSourceBpm(96.04), 96.0);
    EXPECT_EQ(heldSourceBpm(96.06), 96.1);
    EXPECT_EQ(heldSourceBpm(10), kSourceBpmMin);
    EXPECT_EQ(heldSourceBpm(1000), kSourceBpmMax);
    // NaN cannot be clamped to either bound, so it yields no tempo at all.
    EXPECT_EQ(heldSourceBpm(std::nan("")), std::nullopt);
}

}  // namespace
}  // namespace norv
