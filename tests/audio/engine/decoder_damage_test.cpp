// Files decoded only in part: damaged frames inside a file become silence of
// their duration, so what follows keeps its time; files cut short say so; and
// files past the size limits are refused with a clear error.
#include "audio/engine/decoding/decoder.h"
#include "decoder_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

namespace norv::engine::test {
namespace {

constexpr double kRate = 48000.0;
constexpr double kSourceSeconds = 4.0;
constexpr double kBeepAt = 3.0;

// Four seconds at 44.1 kHz, stereo: a quiet 440 Hz tone, then from exactly
// 3 s on a loud 1 kHz beep whose onset tells where the decoder put it.
constexpr const char* kSource =
    "-f lavfi -i 'aevalsrc=if(lt(t\\,3)\\,0.1*sin(2*PI*440*t)\\,0.5*sin(2*PI*1000*t)):s=44100:d=4:c=stereo'";

// Seconds from the start to the first sample louder than the quiet tone, on each channel.
double beepOnset(const AudioBuffer& buffer, std::size_t channel) {
    const float* x = buffer.getChannelData(channel);
    for (std::size_t i = 0; i < buffer.length(); ++i)
        if (std::fabs(x[i]) > 0.3f) return double(i) / buffer.sampleRate();
    return -1.0;
}

struct Format {
    const char* file;
    const char* encoding;
};

class DecoderFixture : public ::testing::TestWithParam<Format> {
protected:
    static void SetUpTestSuite() { folder_ = new TempFolder(); }
    static void TearDownTestSuite() {
        delete folder_;
        folder_ = nullptr;
    }

    std::vector<uint8_t> encoded() {
        const auto path = folder_->path() / GetParam().file;
        if (!std::filesystem::exists(path)) {
            EXPECT_TRUE(runFfmpeg(std::string(kSource) + " " + GetParam().encoding + " '" + path.string() + "'"));
        }
        return readFile(path);
    }

    static TempFolder* folder_;
};
TempFolder* DecoderFixture::folder_ = nullptr;

std::string formatName(const ::testing::TestParamInfo<Format>& info) {
    std::string name = info.param.file;
    return name.substr(name.find('.') + 1);
}

// Overwrites bytes from `from` (a fraction of the file) onward with noise that
// holds no 0xFF, so it cannot pass for a frame's sync code.
std::vector<uint8_t> damage(std::vector<uint8_t> bytes, double from, std::size_t count) {
    std::mt19937 rng(11);
    const std::size_t start = std::size_t(double(bytes.size()) * from);
    for (std::size_t i = start; i < start + count && i < bytes.size(); ++i) bytes[i] = uint8_t(rng() % 0xFF);
    return bytes;
}

// Formats whose frames carry timestamps, so that lost frames show.
using DecoderDamage = DecoderFixture;

TEST_P(DecoderDamage, IntactFileKeepsItsBeepOnTime) {
    DecodeReport report;
    const auto bytes = encoded();
    const auto buffer = decodeAudio(bytes.data(), bytes.size(), kRate, &report);
    EXPECT_FALSE(report.partial) << report.reason;
    EXPECT_NEAR(beepOnset(*buffer, 0), kBeepAt, 0.001);
}

TEST_P(DecoderDamage, FramesLostInsideBecomeSilenceAndLaterAudioKeepsItsTime) {
    const auto bytes = damage(encoded(), 0.4, 2000);
    DecodeReport report;
    const auto buffer = decodeAudio(bytes.data(), bytes.size(), kRate, &report);
    for (std::size_t c = 0; c < 2; ++c) EXPECT_NEAR(beepOnset(*buffer, c), kBeepAt, 0.001) << c;
    const auto intact = encoded();
    EXPECT_EQ(buffer->length(), decodeAudio(intact.data(), intact.size(), kRate)->length());
    EXPECT_TRUE(report.partial);
    EXPECT_NE(report.reason.find("ms of damaged audio inside the file were replaced by silence"), std::string::npos)
        << report.reason;
}

INSTANTIATE_TEST_SUITE_P(Formats, DecoderDamage,
                         ::testing::Values(Format{"damaged.flac", "-c:a flac"}, Format{"damaged.m4a", "-c:a aac"},
                                           Format{"damaged.opus", "-c:a libopus -ar 48000 -f ogg"}),
                         formatName);

// Formats that state their length.
using DecoderCutShort = DecoderFixture;

TEST_P(DecoderCutShort, FileCutShortDecodesUpToTheCutAndSaysSo) {
    const auto whole = encoded();
    const std::vector<uint8_t> cut(whole.begin(), whole.begin() + whole.size() * 9 / 10);
    DecodeReport report;
    const auto buffer = decodeAudio(cut.data(), cut.size(), kRate, &report);
    EXPECT_LT(buffer->duration(), kSourceSeconds - 0.1);
    EXPECT_NEAR(beepOnset(*buffer, 0), kBeepAt, 0.001);
    EXPECT_TRUE(report.partial);
    EXPECT_TRUE(report.reason.starts_with("the file ends early: ")) << report.reason;
}

INSTANTIATE_TEST_SUITE_P(Formats, DecoderCutShort,
                         ::testing::Values(Format{"cut.flac", "-c:a flac"},
                                           Format{"cut.mp3", "-c:a libmp3lame -b:a 192k"},
                                           Format{"cut.wav", "-c:a pcm_s16le"},
                                           Format{"cut.webm", "-c:a libopus -ar 48000"}),
                         formatName);

TEST(DecoderCutShortWav, TheReasonGivesBothLengths) {
    TempFolder folder;
    const auto path = folder.path() / "cut.wav";
    ASSERT_TRUE(runFfmpeg(std::string(kSource) + " -c:a pcm_s16le '" + path.string() + "'"));
    auto bytes = readFile(path);
    bytes.resize(44 + 44100 * 4 * 3);  // the header and 3 of the 4 seconds
    DecodeReport report;
    decodeAudio(bytes.data(), bytes.size(), kRate, &report);
    EXPECT_EQ(report.reason, "the file ends early: 3.00 s of its 4.00 s could be decoded");
}

}  // namespace
}  // namespace norv::engine::test
