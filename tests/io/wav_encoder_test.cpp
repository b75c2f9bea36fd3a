/*
 * Pins down the bytes the WAV writers produce, from the 44-byte header through the conversion of
 * single samples to the largest data size they accept. Small helpers read little-endian fields
 * back out of a finished buffer, so a test can check one header offset or one sample without
 * spelling out the whole file. One conversion table runs through the single-sample function and
 * through the double and float encoders, which must agree. The stereo tests add the joining and
 * interleaving of block lists.
 */
#include "io/wav_encoder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>
#include <vector>

using namespace norv;

namespace {

ByteBuffer hex(std::initializer_list<int> bytes) {
    ByteBuffer out;
    for (int b : bytes) out.push_back(static_cast<std::uint8_t>(b));
    return out;
}

// The top byte is widened to unsigned before its shift, because as a promoted int a byte of 0x80
// or more would be shifted into the sign bit.
std::uint32_t read32(const ByteBuffer& b, std::size_t at) {
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (std::uint32_t{b[at + 3]} << 24);
}
std::uint16_t read16(const ByteBuffer& b, std::size_t at) { return b[at] | (b[at + 1] << 8); }
// The cast reads the 16 bits as two's complement: the bytes 00 80 give 0x8000, which is -32768.
std::int16_t sampleAt(const ByteBuffer& b, std::size_t at) { return static_cast<std::int16_t>(read16(b, at)); }

}  // namespace

TEST(WavMono, TwoSampleFileIsByteExact) {
    const std::vector<double> samples{0.5, -1.0};
    // RIFF size 0x28 is 36 + 4 data bytes and byte rate 0x15888 is 44100 * 2. The samples are 0.5
    // * 32767 = 16383.5, cut to 0x3FFF, and -1.0 as 0x8000.
    const ByteBuffer expected = hex({0x52, 0x49, 0x46, 0x46, 0x28, 0x00, 0x00, 0x00, 0x57, 0x41, 0x56, 0x45,
                                     0x66, 0x6D, 0x74, 0x20, 0x10, 0x00, 0x00, 0x00, 0x01, 0x00, 0x01, 0x00,
                                     0x44, 0xAC, 0x00, 0x00, 0x88, 0x58, 0x01, 0x00, 0x02, 0x00, 0x10, 0x00,
                                     0x64, 0x61, 0x74, 0x61, 0x04, 0x00, 0x00, 0x00, 0xFF, 0x3F, 0x00, 0x80});
    EXPECT_EQ(encodeWavFile(samples, 44100), expected);
}

TEST(WavMono, EmptyInputIsJustTheHeader) {
    const ByteBuffer wav = encodeWavFile(std::span<const double>{}, 44100);
    ASSERT_EQ(wav.size(), 44u);
    // The RIFF size leaves out the tag and the size field itself: 44 - 8 = 36.
    EXPECT_EQ(read32(wav, 4), 36u);
    EXPECT_EQ(read32(wav, 40), 0u);
    EXPECT_EQ(read16(wav, 22), 1u);
}

TEST(WavMono, FloatAndDoubleInputsWriteTheSameBytes) {
    const std::vector<float> f{0.1f, -0.3f, 0.999f, -1.5f, 0.0f};
    // Widening a float to double is exact, so both calls encode the same numbers, the clipped -1.5
    // included.
    const std::vector<double> d(f.begin(), f.end());
    EXPECT_EQ(encodeWavFile(f, 22050), encodeWavFile(d, 22050));
}

TEST(WavMono, SamplesFollowTheHeaderInOrder) {
    const std::vector<double> samples{0.0, 0.25, -0.25, 1.0};
    const ByteBuffer wav = encodeWavFile(samples, 48000);
    ASSERT_EQ(wav.size(), 44u + 8u);
    EXPECT_EQ(read32(wav, 24), 48000u);
    EXPECT_EQ(read32(wav, 28), 96000u);
    EXPECT_EQ(read16(wav, 32), 2u);
    EXPECT_EQ(sampleAt(wav, 44), 0);
    EXPECT_EQ(sampleAt(wav, 46), 8191);
    EXPECT_EQ(sampleAt(wav, 48), -8192);
    EXPECT_EQ(sampleAt(wav, 50), 32767);
}

struct ConversionCase {
    double in;
    std::int16_t out;
};

class SampleConversion : public ::testing::TestWithParam<ConversionCase> {};

// Positive samples scale by 32767 and negative ones by 32768, and the fraction is cut towards
// zero: 0.25 gives 8191.75, stored as 8191, while -0.25 gives exactly -8192. Values beyond full
// scale, infinities included, stop at the limits, and NaN becomes silence.
TEST_P(SampleConversion, ClipsScalesAsymmetricallyAndTruncates) {
    const ConversionCase c = GetParam();
    EXPECT_EQ(pcm16FromSample(c.in), c.out) << "input " << c.in;
    const ByteBuffer wav = encodeWavFile(std::vector<double>{c.in}, 8000);
    EXPECT_EQ(sampleAt(wav, 44), c.out) << "input " << c.in;
    // Float samples go four at a time where the processor allows, the rest one by one.
    const ByteBuffer floats = encodeWavFile(std::vector<float>(7, static_cast<float>(c.in)), 8000);
    // Seven samples make one group of four and three left over, so both ways of converting are
    // held to the same result.
    for (std::size_t at = 44; at < floats.size(); at += 2) EXPECT_EQ(sampleAt(floats, at), c.out) << "float " << c.in;
}

INSTANTIATE_TEST_SUITE_P(
    Table, SampleConversion,
    ::testing::Values(ConversionCase{1.0, 32767}, ConversionCase{1.7, 32767},
                      ConversionCase{std::numeric_limits<double>::infinity(), 32767},
                      ConversionCase{-1.0, -32768}, ConversionCase{-3.0, -32768},
                      ConversionCase{-std::numeric_limits<double>::infinity(), -32768},
                      ConversionCase{std::nan(""), 0}, ConversionCase{0.5, 16383},
                      ConversionCase{-0.5, -16384}, ConversionCase{0.25, 8191},
                      ConversionCase{-0.00002, 0}, ConversionCase{0.00002, 0},
                      ConversionCase{-0.0, 0}, ConversionCase{0.99999, 32766}));

TEST(WavStereo, EmptyFileHeader) {
    const ByteBuffer wav = encodeWAVStereo({}, {}, 0, 48000);
    ASSERT_EQ(wav.size(), 44u);
    EXPECT_EQ(read16(wav, 22), 2u);
    EXPECT_EQ(read32(wav, 24), 48000u);
    // 48000 frames of 4 bytes are 192000 bytes a second, 0x0002EE00, written lowest byte first.
    EXPECT_EQ(ByteBuffer(wav.begin() + 28, wav.begin() + 32), hex({0x00, 0xEE, 0x02, 0x00}));
    EXPECT_EQ(read16(wav, 32), 4u);
    EXPECT_EQ(read32(wav, 4), 36u);
    EXPECT_EQ(read32(wav, 40), 0u);
}

TEST(WavStereo, FrameIsLeftThenRight) {
    const ByteBuffer wav = encodeWAVStereo({{1.0f}}, {{-1.0f}}, 1, 44100);
    ASSERT_EQ(wav.size(), 48u);
    EXPECT_EQ(ByteBuffer(wav.begin() + 44, wav.end()), hex({0xFF, 0x7F, 0x00, 0x80}));
    EXPECT_EQ(read32(wav, 40), 4u);
    EXPECT_EQ(read32(wav, 4), 40u);
}

TEST(WavStereo, BlocksAreJoinedInOrderAndInterleaved) {
    // Three frames split into blocks of two and one. The third frame pairs -0.5 with NaN, so it is
    // stored as -16384 and 0.
    const std::vector<std::vector<float>> left{{0.5f, 0.25f}, {-0.5f}};
    const std::vector<std::vector<float>> right{{-0.25f, 0.0f}, {std::nanf("")}};
    const ByteBuffer wav = encodeWAVStereo(left, right, 3, 44100);
    ASSERT_EQ(wav.size(), 44u + 12u);
    const std::int16_t expected[] = {16383, -8192, 8191, 0, -16384, 0};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(sampleAt(wav, 44 + 2 * i), expected[i]) << "sample " << i;
}

TEST(MergeBuffers, CopiesBlocksFromTheStartAndFillsTheRestWithSilence) {
    EXPECT_EQ(mergeBuffers({{1, 2}, {3}}, 3), (std::vector<float>{1, 2, 3}));
    EXPECT_EQ(mergeBuffers({{1}, {2}}, 4), (std::vector<float>{1, 2, 0, 0}));
    // A length that ends inside a block cuts that block: the 4 is dropped.
    EXPECT_EQ(mergeBuffers({{1, 2}, {3, 4}}, 3), (std::vector<float>{1, 2, 3}));
    EXPECT_TRUE(mergeBuffers({}, 0).empty());
}

TEST(WavSizeLimit, DataBeyondThe32BitFieldsIsRefused) {
    // The largest data that still fits: RIFF size 36 + data must stay below 2^32.
    EXPECT_EQ(wavDataSize(2147483629u, 1), 4294967258u);
    // 2147483629 mono frames are 4294967258 bytes, and 36 more make 2^32 - 2. One more frame
    // reaches exactly 2^32, which a 32-bit field cannot hold.
    EXPECT_THROW(wavDataSize(2147483630u, 1), std::length_error);
    EXPECT_EQ(wavDataSize(1073741814u, 2), 4294967256u);
    EXPECT_THROW(wavDataSize(1073741815u, 2), std::length_error);
    // The stereo writer refuses before joining or allocating anything.
    EXPECT_THROW(encodeWAVStereo({}, {}, std::size_t{1} << 31, 44100), std::length_error);
}

TEST(WavSizeLimit, RefusalSaysWhy) {
    try {
        encodeWAVStereo({}, {}, std::size_t{1} << 31, 44100);
        // Without this line a call that throws nothing would pass the test unnoticed.
        FAIL() << "expected a refusal";
    } catch (const std::length_error& e) {
        EXPECT_NE(std::string(e.what()).find("4 GiB"), std::string::npos) << e.what();
    }
}
