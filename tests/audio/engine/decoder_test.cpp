/*
 * Checks decodeAudio from encoded bytes to samples, using audio whose content is known in advance.
 * The suite's set-up has ffmpeg encode two sources into a shared temporary folder, and the tests
 * read fresh copies of those files, decode them, and measure length, channel count and the
 * strength of the two tones. WAV files built in memory cover what needs exact sample values or an
 * odd header. The remaining tests feed empty, random, cut or altered bytes and accept a
 * DecodeError or a bounded result, and the last compares decodes running in parallel.
 */
#include "audio/engine/decoding/decoder.h"
#include "decoder_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numbers>
#include <random>
#include <string>
#include <thread>
#include <vector>

using norv::engine::AudioBuffer;
using norv::engine::DecodeError;
using norv::engine::DecodeLimits;
using norv::engine::DecodeReport;
using norv::engine::decodeAudio;
using norv::engine::test::readFile;
using norv::engine::test::runFfmpeg;
using norv::engine::test::TempFolder;

namespace {

// One second of stereo at 44.1 kHz: 440 Hz at amplitude 0.5 on the left,
// 660 Hz at amplitude 0.25 on the right. Every fixture is encoded from it
// (Opus only takes 48 kHz) and decoded to 48 kHz.
constexpr const char* kSource =
    "-f lavfi -i 'aevalsrc=0.5*sin(2*PI*440*t)|0.25*sin(2*PI*660*t):s=44100:d=1'";
// Differs from the source's 44.1 kHz, so the fixtures not encoded at 48 kHz also go through rate
// conversion.
constexpr double kRate = 48000.0;
// Frames in one second at kRate; the two constants must change together.
constexpr std::size_t kSecond = 48000;

struct Fixture {
    const char* file;
    const char* encoding;  // ffmpeg output options
    // Decoded length minus one second, in frames: the LAME header, Opus and FLAC
    // give the exact length; Vorbis drops its first 128 samples; AAC keeps its
    // encoder delay (M4A) and also the last frame's padding (ADTS).
    long minExtra;
    long maxExtra;
};

// The ranges are in frames at 48 kHz, not at the source's rate: the 128 samples Vorbis drops at
// 44.1 kHz are 128 * 48000 / 44100, about 139 frames, hence -140 to -138. Where the options name
// no -f, ffmpeg picks the container from the file's extension.
const Fixture kFixtures[] = {
    {"s16.wav", "-c:a pcm_s16le", 0, 0},
    {"s24.wav", "-c:a pcm_s24le", 0, 0},
    {"s32.wav", "-c:a pcm_s32le", 0, 0},
    {"f32.wav", "-c:a pcm_f32le", 0, 0},
    {"lame.mp3", "-c:a libmp3lame -b:a 192k", 0, 0},
    {"vorbis.ogg", "-c:a libvorbis", -140, -138},
    {"opus.ogg", "-c:a libopus -ar 48000", 0, 0},
    {"lossless.flac", "-c:a flac", 0, 0},
    {"aac.m4a", "-c:a aac", 1000, 1120},
    {"adts.aac", "-c:a aac -f adts", 2100, 2250},
    {"opus.webm", "-c:a libopus -ar 48000", 0, 0},
};

std::shared_ptr<AudioBuffer> decode(const std::vector<uint8_t>& bytes, double rate = kRate) {
    return decodeAudio(bytes.data(), bytes.size(), rate);
}

// Decodes only for the report and drops the audio; a DecodeError passes through to the caller.
DecodeReport reportOf(const std::vector<uint8_t>& bytes) {
    DecodeReport report;
    decodeAudio(bytes.data(), bytes.size(), kRate, &report);
    return report;
}

// Amplitude of the sinusoid of frequency f in the middle half second of a channel.
double amplitudeAt(const AudioBuffer& buffer, std::size_t channel, double f) {
    const float* x = buffer.getChannelData(channel);
    // Leaves out the first and last quarter, where encoder delay or padding would disturb the
    // measure. A one-second buffer gives n = 24000, which holds whole cycles of both tones (220
    // and 330), so neither leaks into the other's reading.
    const std::size_t begin = buffer.length() / 4, n = buffer.length() / 2;
    double c = 0, s = 0;
    for (std::size_t i = begin; i < begin + n; ++i) {
        const double phase = 2 * std::numbers::pi * f * double(i) / buffer.sampleRate();
        // Correlating with both cosine and sine makes the result independent of phase, so a
        // codec's delay does not change it.
        c += x[i] * std::cos(phase);
        s += x[i] * std::sin(phase);
    }
    // A tone of amplitude A sums to about A * n / 2, which the factor 2 / n undoes: 0.5 over 24000
    // frames sums to 6000, and 2 * 6000 / 24000 is 0.5 again.
    return 2.0 * std::hypot(c, s) / double(n);
}

class Decoder : public ::testing::Test {
protected:
    // Encodes every fixture once, in one ffmpeg run.
    static void SetUpTestSuite() {
        // Held by a static pointer because GoogleTest makes a new fixture object for each test;
        // deleting it in the tear-down also removes the files.
        folder_ = new TempFolder();
        std::string arguments = std::string(kSource) +
                                " -f lavfi -i 'aevalsrc=0.1|0.2|0.3|0.4|0.5|0.6:s=48000:d=0.5:c=5.1'";
        // Input 0 is the two-tone source and input 1 the 5.1 one, in the order of the -i options;
        // -map ties each output to its input.
        for (const Fixture& f : kFixtures)
            arguments += std::string(" -map 0 ") + f.encoding + " '" + (folder_->path() / f.file).string() + "'";
        arguments += " -map 1 -c:a flac '" + (folder_->path() / "surround.flac").string() + "'";
        ASSERT_TRUE(runFfmpeg(arguments));
    }
    static void TearDownTestSuite() {
        delete folder_;
        folder_ = nullptr;
    }
    static std::vector<uint8_t> fixture(const char* file) {
        // readFile returns no bytes for a file it can't open, so the check below names the missing
        // file before a decode error hides the cause.
        auto bytes = readFile(folder_->path() / file);
        EXPECT_FALSE(bytes.empty()) << file;
        return bytes;
    }
    static TempFolder* folder_;
};
TempFolder* Decoder::folder_ = nullptr;

TEST_F(Decoder, EveryFormatDecodesBothChannelsAtTheTargetRate) {
    for (const Fixture& f : kFixtures) {
        SCOPED_TRACE(f.file);
        const auto buffer = decode(fixture(f.file));
        // Must stop the test on failure, since channel 1 is read below.
        ASSERT_EQ(buffer->numberOfChannels(), 2u);
        EXPECT_EQ(buffer->sampleRate(), kRate);
        // Signed, because Vorbis comes out shorter than a second and an unsigned difference would
        // wrap round.
        const long extra = long(buffer->length()) - long(kSecond);
        EXPECT_GE(extra, f.minExtra);
        EXPECT_LE(extra, f.maxExtra);
        EXPECT_NEAR(amplitudeAt(*buffer, 0, 440), 0.5, 0.02);
        // Looking for the other channel's tone shows channels that were swapped or mixed, which
        // the expected tone alone could miss.
        EXPECT_LT(amplitudeAt(*buffer, 0, 660), 0.01);
        EXPECT_NEAR(amplitudeAt(*buffer, 1, 660), 0.25, 0.02);
        EXPECT_LT(amplitudeAt(*buffer, 1, 440), 0.01);
        const DecodeReport report = reportOf(fixture(f.file));
        EXPECT_FALSE(report.partial) << report.reason;
        EXPECT_EQ(report.reason, "");
    }
}

TEST_F(Decoder, KeepsEveryChannelInOrder) {
    const auto buffer = decode(fixture("surround.flac"));
    ASSERT_EQ(buffer->numberOfChannels(), 6u);
    EXPECT_EQ(buffer->length(), kSecond / 2);
    // Channel c holds the constant 0.1 * (c + 1), so two swapped channels would be off by at least
    // 0.1. Frame 1000 lies well inside the 24000.
    for (std::size_t c = 0; c < 6; ++c)
        EXPECT_NEAR(buffer->getChannelData(c)[1000], 0.1 * double(c + 1), 1e-4) << c;
}

// Little-endian 16-bit PCM WAV, frames interleaved.
std::vector<uint8_t> wav16(int channels, int rate, const std::vector<int16_t>& samples) {
    std::vector<uint8_t> out;
    auto put = [&out](uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) out.push_back(uint8_t(v >> (8 * i)));
    };
    const uint32_t dataBytes = uint32_t(samples.size() * 2);
    out.insert(out.end(), {'R', 'I', 'F', 'F'});
    // Counts what follows this field: 36 more header bytes plus the audio, so eight samples give
    // 36 + 16 = 52.
    put(36 + dataBytes, 4);
    out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    put(16, 4);
    put(1, 2);  // PCM
    put(uint32_t(channels), 2);
    put(uint32_t(rate), 4);
    put(uint32_t(rate * channels * 2), 4);
    put(uint32_t(channels * 2), 2);
    put(16, 2);
    out.insert(out.end(), {'d', 'a', 't', 'a'});
    // Zero when there are no samples, which leaves a valid 44-byte header with an empty data
    // chunk.
    put(dataBytes, 4);
    for (int16_t s : samples) put(uint16_t(s), 2);
    return out;
}

TEST(DecoderPcm, SixteenBitSamplesAreExactAtTheirOwnRate) {
    // Four stereo frames that include both ends of the 16-bit range. Decoding at the file's own
    // rate and dividing by a power of two lose nothing in a float, so the comparison can be exact:
    // -32768 becomes -1.0.
    const std::vector<int16_t> samples = {0, 32767, -32768, 16384, 1, -1, 12345, -12345};
    const auto buffer = decode(wav16(2, 22050, samples), 22050);
    ASSERT_EQ(buffer->numberOfChannels(), 2u);
    ASSERT_EQ(buffer->length(), 4u);
    EXPECT_EQ(buffer->sampleRate(), 22050.0);
    for (std::size_t i = 0; i < samples.size(); ++i)
        EXPECT_EQ(buffer->getChannelData(i % 2)[i / 2], float(samples[i]) / 32768.0f) << i;
}

TEST(DecoderPcm, ResamplesToTheTargetRate) {
    std::vector<int16_t> samples(8000);  // one second of 1 kHz at 8 kHz, mono
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = int16_t(std::lround(16000 * std::sin(2 * std::numbers::pi * 1000 * double(i) / 8000)));
    // 8000 frames at 8 kHz last one second, so exactly 44100 are expected, with the tone still at
    // 16000 / 32768, about 0.488.
    const auto buffer = decode(wav16(1, 8000, samples), 44100);
    ASSERT_EQ(buffer->numberOfChannels(), 1u);
    EXPECT_EQ(buffer->sampleRate(), 44100.0);
    EXPECT_EQ(buffer->length(), 44100u);
    EXPECT_NEAR(amplitudeAt(*buffer, 0, 1000), 16000.0 / 32768.0, 0.01);
}

TEST(DecoderErrors, EmptyInputFails) {
    const uint8_t byte = 0;
    EXPECT_THROW(decodeAudio(&byte, 0, kRate), DecodeError);
    EXPECT_THROW(decodeAudio(nullptr, 0, kRate), DecodeError);
}

TEST(DecoderErrors, GarbageFails) {
    // A fixed seed gives the same bytes on every run, so a failure can be repeated.
    std::mt19937 rng(42);
    for (std::size_t size : {1u, 17u, 4096u, 300000u}) {
        std::vector<uint8_t> bytes(size);
        for (auto& b : bytes) b = uint8_t(rng());
        EXPECT_THROW(decode(bytes), DecodeError) << size;
    }
    const std::string text = "This is a text file, not audio.\n";
    EXPECT_THROW(decode(std::vector<uint8_t>(text.begin(), text.end())), DecodeError);
}

TEST(DecoderErrors, HeaderWithoutSamplesFails) {
    // A well-formed file with no audio is an error, not an empty buffer.
    EXPECT_THROW(decode(wav16(2, 44100, {})), DecodeError);
}

TEST(DecoderErrors, RejectsBadTargetRate) {
    // The file itself is valid, so the rate alone causes the exception, which is invalid_argument
    // and not DecodeError. NaN needs its own case because it compares false with any bound.
    const auto bytes = wav16(1, 8000, {1, 2, 3});
    EXPECT_THROW(decode(bytes, 0.0), std::invalid_argument);
    EXPECT_THROW(decode(bytes, -48000.0), std::invalid_argument);
    EXPECT_THROW(decode(bytes, std::nan("")), std::invalid_argument);
}

// Cut inside its header, every format fails. Cut halfway, a stream format gives
// the audio before the cut and says it is partial; MP4 keeps its index at the end, and Ogg is opened by
// reading its last page, so half of one of those fails.
TEST_F(Decoder, TruncatedDataFailsOrDecodesUpToTheCut) {
    for (const Fixture& f : kFixtures) {
        SCOPED_TRACE(f.file);
        const auto bytes = fixture(f.file);
        for (std::size_t cut : {std::size_t(1), std::size_t(12), std::size_t(40)})
            EXPECT_THROW(decode(std::vector<uint8_t>(bytes.begin(), bytes.begin() + cut)), DecodeError)
                << cut;
        // Half the bytes should give roughly half a second, but compressed data is not spread
        // evenly, so 12000 to 36000 frames pass.
        const std::vector<uint8_t> half(bytes.begin(), bytes.begin() + bytes.size() / 2);
        try {
            DecodeReport report;
            const auto buffer = decodeAudio(half.data(), half.size(), kRate, &report);
            EXPECT_EQ(buffer->numberOfChannels(), 2u);
            EXPECT_GT(buffer->length(), kSecond / 4);
            EXPECT_LT(buffer->length(), kSecond * 3 / 4);
            EXPECT_TRUE(report.partial);
            EXPECT_NE(report.reason, "");
        } catch (const DecodeError&) {
            const std::string name = f.file;
            // Only these containers may refuse the half file; a DecodeError from any other format
            // fails the test.
            EXPECT_TRUE(name.ends_with(".m4a") || name.ends_with(".ogg"));
        }
    }
}

// Damaged data decodes what can be decoded or is rejected, and never crashes.
TEST_F(Decoder, CorruptedDataDecodesOrFails) {
    std::mt19937 rng(7);
    for (const Fixture& f : kFixtures) {
        SCOPED_TRACE(f.file);
        const auto original = fixture(f.file);
        for (int round = 0; round < 5; ++round) {
            auto bytes = original;
            // Spares the first 100 bytes, so the damage falls past the start of the file. The
            // modulo needs files longer than 100 bytes.
            for (int i = 0; i < 10; ++i) bytes[100 + rng() % (bytes.size() - 100)] = uint8_t(rng());
            try {
                const auto buffer = decode(bytes);
                EXPECT_EQ(buffer->numberOfChannels(), 2u);
                // Damage must not stretch the one-second source to two seconds or more.
                EXPECT_LT(buffer->length(), 2 * kSecond);
            } catch (const DecodeError&) {
            }
        }
    }
    // Known signatures followed by garbage.
    for (const std::string magic : {"RIFF\x10\0\0\0WAVEfmt ", "ID3\x03\0\0\0\0\0\0", "fLaC", "OggS",
                                    "\xff\xfb\x90\x64", "\0\0\0\x20" "ftypM4A "}) {
        std::vector<uint8_t> data(magic.begin(), magic.end());
        for (int i = 0; i < 5000; ++i) data.push_back(uint8_t(rng()));
        EXPECT_THROW(decode(data), DecodeError) << magic;
    }
}

TEST_F(Decoder, ConcurrentDecodesGiveTheSameResult) {
    const auto bytes = fixture("lame.mp3");
    const auto expected = decode(bytes);
    // Sized before the threads start, so the slots never move and each thread writes its own.
    std::vector<std::shared_ptr<AudioBuffer>> results(4);
    std::vector<std::thread> threads;
    for (auto& result : results) threads.emplace_back([&] { result = decode(bytes); });
    // All threads must finish before the results are read or the captured bytes go out of scope.
    for (auto& t : threads) t.join();
    for (const auto& result : results) {
        ASSERT_EQ(result->length(), expected->length());
        // Compares bit for bit, so even a rounding difference between parallel decodes would show;
        // the length check above keeps memcmp inside both buffers.
        for (std::size_t c = 0; c < 2; ++c)
            EXPECT_EQ(std::memcmp(result->getChannelData(c), expected->getChannelData(c),
                                  expected->length() * sizeof(float)),
                      0);
    }
}

}  // namespace
