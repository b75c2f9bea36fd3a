/*
 * Checks the texts made for a sample: its name shortened to fit, its duration and its rate. The
 * name cases run as one parameterized test over a table of file names and expected results, while
 * the duration and rate tests call their functions directly.
 */
#include "editor/sample_info_text.h"

#include <gtest/gtest.h>

using namespace norv;

struct NameCase {
    const char* fileName;
    const char* shown;
};

class DisplayName : public testing::TestWithParam<NameCase> {};

TEST_P(DisplayName, ShortensLongNamesKeepingTheExtension) {
    EXPECT_EQ(sampleDisplayName(QString::fromUtf8(GetParam().fileName)), QString::fromUtf8(GetParam().shown));
}

// A shortened name aims at 20 characters: "(...)" takes 5 and ".wav" 4, which leaves 11 for the
// stem, as in "my_long_sam"; ".webm" leaves 10.
INSTANTIATE_TEST_SUITE_P(
    Examples, DisplayName,
    testing::Values(
        NameCase{"kick.wav", "kick.wav"},
        NameCase{"exactly_twenty_c.wav", "exactly_twenty_c.wav"},     // 20: whole
        NameCase{"exactly_twenty_ch.wav", "exactly_twe(...).wav"},    // 21: shortened to 20
        NameCase{"my_long_sample_name_01.wav", "my_long_sam(...).wav"},
        NameCase{"abcdefghijklmnopqrstuvwxy", "abcdefghijklmno(...)"},  // 25, no dot: 15 + "(...)"
        NameCase{"recording_1712345.webm", "recording_(...).webm"},  
        NameCase{"a.b.c.d.e.f.g.h.i.j.k.wav", "a.b.c.d.e.f(...).wav"},  // the last dot splits
        // An extension of more than 11 characters keeps 4 stem characters: longer than 20.
        NameCase{"sample.extension_long", "samp(...).extension_long"},
        NameCase{"ab.a_very_long_extension", "ab(...).a_very_long_extension"},  // stem shorter than 4
        NameCase{"ação_de_graças_no_estúdio.wav", "ação_de_gra(...).wav"}));      // characters, not bytes

TEST(DisplayName, NeverSplitsACharacterOutsideTheBasicPlane) {
    // Each drum takes two UTF-16 units in a QString, so the 11 kept stem characters are 22 units;
    // a cut after 11 units would land inside a pair.
    const QString name = QString::fromUtf8("🥁🥁🥁🥁🥁🥁🥁🥁🥁🥁🥁🥁🥁🥁🥁🥁🥁🥁🥁🥁🥁.wav");
    EXPECT_EQ(sampleDisplayName(name), QString::fromUtf8("🥁🥁🥁🥁🥁🥁🥁🥁🥁🥁🥁(...).wav"));
}

TEST(SampleInfoText, DurationHasTwoDecimals) {
    EXPECT_EQ(sampleDurationText(3.0), "3.00s");
    EXPECT_EQ(sampleDurationText(1.2345), "1.23s");
    // 0.125 is exact in binary, so this is a true tie; rounding ties to even would give 0.12.
    EXPECT_EQ(sampleDurationText(0.125), "0.13s");  // an exact half rounds up
    EXPECT_EQ(sampleDurationText(59.999), "60.00s");
    EXPECT_EQ(sampleDurationText(600.0), "600.00s");
}

TEST(SampleInfoText, RateIsWholeKilohertzHalvesUp) {
    EXPECT_EQ(sampleRateText(44100), "44kHz");
    EXPECT_EQ(sampleRateText(48000), "48kHz");
    EXPECT_EQ(sampleRateText(22050), "22kHz");
    EXPECT_EQ(sampleRateText(88200), "88kHz");
    EXPECT_EQ(sampleRateText(11500), "12kHz");
}
