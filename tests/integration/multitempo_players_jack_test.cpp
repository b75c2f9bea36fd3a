// Multi-tempo players heard on the JACK server: every hit of two slots at 60
// and 90 BPM lies on its own grid of whole beats from their common start, to
// the frame.
#include <gtest/gtest.h>

#include "integration/multitempo_jack_fixture.h"
#include "multitempo/multitempo_players.h"
#include "support/whole_take.h"

namespace norv::test {
namespace {

class MultiTempoPlayersOnJack : public MultiTempoOnJack {
protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(openPlayers("norv-mt-players", 7)); }
};

TEST_F(MultiTempoPlayersOnJack, TwoSlotsPlaySixSecondsWithEveryOnsetOnItsGrid) {
    const auto beat60 = static_cast<std::size_t>(rate);             // 1 s
    const auto beat90 = static_cast<std::size_t>(rate * 2 / 3);     // 0.667 s
    TAKE_WHOLE_OR_SKIP([&] {
        MultiTempoPlayers players;
        return output.record([&] {
            players.play();
            ASSERT_TRUE(output.captureUntil(output.frames(6.4), std::chrono::seconds(20)));
            players.stop();
            ASSERT_TRUE(output.captureUntil(output.frames(6.6), std::chrono::seconds(5)));
        });
    });
    const std::vector<std::size_t> left = onsets(output.capture->channel(0), output.frames(0.2));
    const std::vector<std::size_t> right = onsets(output.capture->channel(1), output.frames(0.2));

    // Six seconds from the start: 7 hits at 60 BPM and 10 at 90 BPM, and
    // nothing placed after Stop.
    ASSERT_EQ(left.size(), 7u);
    ASSERT_EQ(right.size(), 10u);
    EXPECT_EQ(left[0], right[0]);  // one common start
    for (std::size_t n = 0; n < left.size(); ++n) EXPECT_EQ(left[n] - left[0], n * beat60) << "60 BPM hit " << n;
    for (std::size_t n = 0; n < right.size(); ++n) EXPECT_EQ(right[n] - right[0], n * beat90) << "90 BPM hit " << n;
    // They meet every 2 s.
    for (std::size_t meeting = 1; meeting <= 3; ++meeting) EXPECT_EQ(left[2 * meeting], right[3 * meeting]);
}

}  // namespace
}  // namespace norv::test
