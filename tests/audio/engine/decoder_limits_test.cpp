// Files past the size limits are refused with a clear error, before the
// decoded audio can exhaust the memory; and what WAV headers say about length.
#include "audio/engine/decoding/decoder.h"
#include "audio/engine/decoding/wav_header.h"
#include "decoder_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace norv::engine::test {
namespace {

// A 16-bit PCM WAV header followed by `frames` frames of silence (or fewer
// bytes than the header states, when cut).
std::vector<uint8_t> wav(int channels, int rate, std::uint32_t frames, std::size_t bytesPresent = SIZE_MAX) {
    std::vector<uint8_t> out;
    auto put = [&out](std::uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) out.push_back(uint8_t(v >> (8 * i)));
    };
    const std::uint32_t dataBytes = frames * std::uint32_t(channels) * 2;
    out.insert(out.end(), {'R', 'I', 'F', 'F'});
    put(36 + dataBytes, 4);
    out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    put(16, 4);
    put(1, 2);
    put(std::uint32_t(channels), 2);
    put(std::uint32_t(rate), 4);
    put(std::uint32_t(rate * channels * 2), 4);
    put(std::uint32_t(channels * 2), 2);
    put(16, 2);
    out.insert(out.end(), {'d', 'a', 't', 'a'});
    put(dataBytes, 4);
    out.resize(std::min(out.size() + dataBytes, bytesPresent), 0);
    return out;
}

std::string errorOf(const std::vector<uint8_t>& bytes, const DecodeLimits& limits, std::size_t size = 0) {
    try {
        decodeAudio(bytes.data(), size ? size : bytes.size(), 48000, nullptr, limits);
    } catch (const DecodeError& e) {
        return e.what();
    }
    return "decoded";
}

TEST(DecoderLimits, AFileLargerThanTheLimitIsRefusedBeforeDecoding) {
    DecodeLimits limits;
    limits.maxInputBytes = 1 << 20;
    EXPECT_EQ(errorOf(wav(2, 48000, 48000 * 6), limits), "the file is too large: more than 1 MiB");
    EXPECT_EQ(errorOf(wav(2, 48000, 4000), limits), "decoded");
}

// The size is checked before a byte is read, so a small buffer can stand for a huge file.
TEST(DecoderLimits, TheDefaultInputLimitIsTwoGibibytes) {
    const auto bytes = wav(1, 8000, 10);
    EXPECT_EQ(errorOf(bytes, {}, DecodeLimits::kGiB * 2 + 1), "the file is too large: more than 2 GiB");
}

TEST(DecoderLimits, AudioLongerThanTheLimitOnceDecodedIsRefused) {
    DecodeLimits limits;
    limits.maxDecodedBytes = 1 << 20;  // 2.7 s of stereo at 48 kHz
    EXPECT_EQ(errorOf(wav(2, 48000, 48000 * 3), limits), "the audio is too long: more than 1 MiB once decoded");
    EXPECT_EQ(errorOf(wav(2, 48000, 48000 * 2), limits), "decoded");
}

// A file in memory that remembers how far into it the decoder read.
class WatchedInput : public MemoryInput {
public:
    using MemoryInput::MemoryInput;
    std::int64_t read(std::uint64_t position, std::uint8_t* to, std::size_t capacity) override {
        const std::int64_t n = MemoryInput::read(position, to, capacity);
        if (n > 0) furthest = std::max(furthest, position + std::uint64_t(n));
        return n;
    }
    std::uint64_t furthest = 0;
};

// The PCM audio of a WAV file decodes to as many frames as it holds, so one
// that cannot fit is refused from its header, before its audio is read; what
// fits, or is cut short to fit, decodes.
TEST(DecoderLimits, AWavThatCannotFitIsRefusedBeforeItsAudioIsRead) {
    DecodeLimits limits;
    limits.maxDecodedBytes = 16 << 20;  // 87 s of mono at 48 kHz
    const struct {
        const char* name;
        std::vector<uint8_t> bytes;
        bool refused;
    } cases[] = {
        {"90 s at 48 kHz", wav(1, 48000, 48000 * 90), true},
        {"90 s at 8 kHz, six times the frames at 48 kHz", wav(1, 8000, 8000 * 90), true},
        {"80 s at 48 kHz", wav(1, 48000, 48000 * 80), false},
        {"90 s declared, 30 s there", wav(1, 48000, 48000 * 90, 44 + 48000 * 30 * 2), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WatchedInput input(c.bytes.data(), c.bytes.size());
        if (!c.refused) {
            EXPECT_NO_THROW(decodeAudio(input, 48000, nullptr, limits));
            continue;
        }
        try {
            decodeAudio(input, 48000, nullptr, limits);
            ADD_FAILURE() << "decoded";
        } catch (const DecodeError& e) {
            EXPECT_STREQ(e.what(), "the audio is too long: more than 16 MiB once decoded");
        }
        EXPECT_LT(input.furthest, c.bytes.size() / 4) << "read before the refusal";
    }
}

// An input asked to stop ends the decoding at its next piece: nothing more
// is read, and what comes out is the stop, not a failure or a partial sample.
TEST(DecoderLimits, AStoppedInputEndsTheDecodingAtOnce) {
    const auto bytes = wav(2, 48000, 48000 * 20);
    int reads = 0;
    MemoryInput whole(bytes.data(), bytes.size(), [&] { return ++reads, false; });
    decodeAudio(whole, 48000);
    ASSERT_GT(std::exchange(reads, 0), 20) << "pieces in a whole decoding";
    WatchedInput stopped(bytes.data(), bytes.size(), [&] { return ++reads > 5; });
    EXPECT_THROW(decodeAudio(stopped, 48000), DecodeStopped);
    EXPECT_EQ(reads, 6) << "asked again after the stop";
    EXPECT_LT(stopped.furthest, bytes.size() / 10);
}

// FLAC packs silence into almost nothing: a small file that decodes to far
// more than the limit is stopped at the limit.
TEST(DecoderLimits, ASmallFileOfLongSilenceIsStoppedAtTheLimit) {
    TempFolder folder;
    const auto path = folder.path() / "silence.flac";
    ASSERT_TRUE(runFfmpeg("-f lavfi -i anullsrc=r=48000:cl=stereo -t 300 -c:a flac '" + path.string() + "'"));
    const auto bytes = readFile(path);
    ASSERT_LT(bytes.size(), std::size_t(1) << 20);
    DecodeLimits limits;
    limits.maxDecodedBytes = 16 << 20;  // under 1 of the 5 minutes
    EXPECT_EQ(errorOf(bytes, limits), "the audio is too long: more than 16 MiB once decoded");
}

// A rate far outside what audio files use is refused before the resampler
// runs: at 1 Hz every byte would become tens of thousands of output frames.
TEST(DecoderLimits, RatesOutside1kHzTo768kHzAreRefused) {
    const struct {
        int rate;
        std::uint32_t frames;
        const char* error;
    } cases[] = {
        {520000000, 2000, "the sample rate of 520000000 Hz is outside 1000 to 768000 Hz"},
        {199999999, 2000, "the sample rate of 199999999 Hz is outside 1000 to 768000 Hz"},
        {1, 200000, "the sample rate of 1 Hz is outside 1000 to 768000 Hz"},
        {999, 2000, "the sample rate of 999 Hz is outside 1000 to 768000 Hz"},
        {768001, 2000, "the sample rate of 768001 Hz is outside 1000 to 768000 Hz"},
        {1000, 2000, "decoded"},
        {768000, 2000, "decoded"},
    };
    for (const auto& c : cases) EXPECT_EQ(errorOf(wav(1, c.rate, c.frames), {}), c.error) << c.rate;
}

// Bytes past a WAV file's data chunk are no audio: the decoded length is
// what the header states, never what the archive entry happens to hold.
TEST(DecoderLimits, AWavDecodesToTheLengthItsHeaderStates) {
    auto bytes = wav(1, 48000, 1000);
    bytes.resize(bytes.size() + 96000, 0x11);
    EXPECT_EQ(decodeAudio(bytes.data(), bytes.size(), 48000)->length(), 1000u);
}

TEST(WavHeader, StatedLength) {
    EXPECT_DOUBLE_EQ(*statedWavSeconds(wav(2, 48000, 24000).data(), 44), 0.5);
    const auto cut = wav(1, 8000, 8000, 100);
    EXPECT_DOUBLE_EQ(*statedWavSeconds(cut.data(), cut.size()), 1.0);

    auto unknown = wav(1, 8000, 8);
    for (std::uint32_t size : {0u, 0xFFFFFFFFu}) {
        for (int i = 0; i < 4; ++i) unknown[40 + i] = uint8_t(size >> (8 * i));
        EXPECT_FALSE(statedWavSeconds(unknown.data(), unknown.size())) << size;
    }
    const std::string text = "RIFF is a word, not a WAVE file";
    EXPECT_FALSE(statedWavSeconds(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
    EXPECT_FALSE(statedWavSeconds(wav(1, 8000, 8).data(), 40));  // cut inside the data chunk's header
}

TEST(WavHeader, ChunksBeforeTheDataArePassedWithTheirPadding) {
    auto bytes = wav(1, 8000, 4000);
    // An odd-sized LIST chunk between "fmt " and "data", padded to an even size.
    const std::vector<uint8_t> list = {'L', 'I', 'S', 'T', 3, 0, 0, 0, 'a', 'b', 'c', 0};
    bytes.insert(bytes.begin() + 36, list.begin(), list.end());
    EXPECT_DOUBLE_EQ(*statedWavSeconds(bytes.data(), bytes.size()), 0.5);
}

}  // namespace
}  // namespace norv::engine::test
