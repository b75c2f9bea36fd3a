// decodeAudioData: the context decodes at its own rate and reports failures.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "audio/engine/decoding/decoder.h"
#include "render_fixture.h"

namespace norv::engine::test {
namespace {

// A 16-bit PCM WAV file in memory.
std::vector<std::uint8_t> wav(int channels, int rate, const std::vector<std::int16_t>& samples) {
    std::vector<std::uint8_t> out;
    auto put = [&](std::uint32_t v, int bytes) {
        // Writes the low byte first, as WAV requires: put(16, 4) gives 16, 0, 0, 0. The cast drops
        // the bits above the current byte.
        for (int i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    };
    const auto dataBytes = static_cast<std::uint32_t>(samples.size() * 2);
    out.insert(out.end(), {'R', 'I', 'F', 'F'});
    // The RIFF size leaves out its own tag and field, so it is the 44 header bytes less 8, plus
    // the audio.
    put(36 + dataBytes, 4);
    out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    put(16, 4);
    put(1, 2);
    put(static_cast<std::uint32_t>(channels), 2);
    put(static_cast<std::uint32_t>(rate), 4);
    put(static_cast<std::uint32_t>(rate * channels * 2), 4);
    put(static_cast<std::uint32_t>(channels * 2), 2);
    put(16, 2);
    out.insert(out.end(), {'d', 'a', 't', 'a'});
    put(dataBytes, 4);
    for (std::int16_t s : samples) put(static_cast<std::uint16_t>(s), 2);
    return out;
}

TEST(DecodeAudioData, DecodesToTheContextRateKeepingChannels) {
    OfflineAudioContext context(1, 128, 48000);
    std::vector<std::int16_t> samples;
    for (int i = 0; i < 24000; ++i) {
        samples.push_back(static_cast<std::int16_t>(8000 * std::sin(0.01 * i)));
        // The right channel is the left one inverted. The loop pushes two values a turn, which
        // makes 24000 stereo frames.
        samples.push_back(-samples.back());
    }
    // The context has one channel and runs at twice the file's rate, so the result must follow the
    // file in channels and the context in rate.
    const auto buffer = context.decodeAudioData(wav(2, 24000, samples));
    EXPECT_EQ(buffer->sampleRate(), 48000.0);
    EXPECT_EQ(buffer->numberOfChannels(), 2u);
    // One second at 24 kHz becomes about 48000 frames; the 64 frames of tolerance are 1.3 ms.
    EXPECT_NEAR(static_cast<double>(buffer->length()), 48000.0, 64.0);
}

TEST(DecodeAudioData, GarbageFailsWithADecodeError) {
    OfflineAudioContext context(1, 128, 48000);
    EXPECT_THROW(context.decodeAudioData({}), DecodeError);
    EXPECT_THROW(context.decodeAudioData(std::vector<std::uint8_t>(1000, 0x5a)), DecodeError);
}

}  // namespace
}  // namespace norv::engine::test
