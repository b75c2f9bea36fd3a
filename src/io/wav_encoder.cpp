/*
 * Builds WAV files in memory: a 44-byte header, then the samples as little-endian 16-bit values.
 * The size is checked while the header is made, before room for the samples is allocated, so
 * oversized input throws early. Float input goes through encodePcm16, which handles blocks of four
 * with SSE2 where it can and the rest one by one; several channels and double input take plain
 * loops. For float files only the header is made here.
 */
#include "io/wav_encoder.h"

#include <algorithm>
#include <bit>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>

namespace norv {
namespace {

constexpr std::size_t kHeaderSize = 44;
// The RIFF size field counts everything after its own first 8 bytes: 36 bytes of header plus the
// data. Sample data may therefore take at most this value less 36.
constexpr std::uint64_t kMaxRiffSize = std::numeric_limits<std::uint32_t>::max();

void put16(ByteBuffer& out, std::size_t at, std::uint16_t v) {
    out[at] = static_cast<std::uint8_t>(v & 0xFF);
    out[at + 1] = static_cast<std::uint8_t>(v >> 8);
}

void put32(ByteBuffer& out, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out[at + i] = static_cast<std::uint8_t>((v >> (8 * i)) & 0xFF);
}

// The array of 5 is four letters and the terminating zero, which is not written.
void putTag(ByteBuffer& out, std::size_t at, const char (&tag)[5]) {
    std::copy(tag, tag + 4, out.begin() + static_cast<std::ptrdiff_t>(at));
}

enum class SampleFormat : std::uint16_t { IntegerPcm = 1, Float = 3 };

// The header of a file with `dataSize` bytes of samples.
ByteBuffer wavHeader(std::uint32_t dataSize, SampleFormat format, unsigned bitsPerSample, unsigned channels,
                     std::uint32_t sampleRate) {
    const unsigned bytesPerFrame = channels * bitsPerSample / 8;
    // Computed in 64 bits, since a high rate with many channels can pass 32 bits. Stereo 16-bit at
    // 48000 Hz gives 4 bytes per frame and 192000 bytes per second.
    const std::uint64_t byteRate = std::uint64_t{sampleRate} * bytesPerFrame;
    if (byteRate > std::numeric_limits<std::uint32_t>::max())
        throw std::length_error("WAV sample rate " + std::to_string(sampleRate) + " is too high for the format");

    ByteBuffer out(kHeaderSize);
    putTag(out, 0, "RIFF");
    // Cannot wrap, because both callers have limited dataSize to the 32-bit maximum less 36.
    put32(out, 4, 36 + dataSize);
    putTag(out, 8, "WAVE");
    putTag(out, 12, "fmt ");
    put32(out, 16, 16);
    put16(out, 20, static_cast<std::uint16_t>(format));
    put16(out, 22, static_cast<std::uint16_t>(channels));
    put32(out, 24, sampleRate);
    put32(out, 28, static_cast<std::uint32_t>(byteRate));
    put16(out, 32, static_cast<std::uint16_t>(bytesPerFrame));
    put16(out, 34, static_cast<std::uint16_t>(bitsPerSample));
    putTag(out, 36, "data");
    put32(out, 40, dataSize);
    return out;
}

// Allocates the whole 16-bit file and fills in the header; samples follow at offset 44.
ByteBuffer withHeader(std::size_t frames, unsigned channels, std::uint32_t sampleRate) {
    // Making the header first lets its length check throw before the large allocation.
    ByteBuffer out = pcm16WavHeader(frames, channels, sampleRate);
    out.resize(kHeaderSize + wavDataSize(frames, channels));
    return out;
}

}  // namespace

ByteBuffer pcm16WavHeader(std::size_t frames, unsigned channels, std::uint32_t sampleRate) {
    return wavHeader(wavDataSize(frames, channels), SampleFormat::IntegerPcm, 16, channels, sampleRate);
}

namespace {

#if defined(__SSE2__)
// Four samples at once, as pcm16FromSample computes each: in double precision,
// NaN as 0, clipped, scaled by 32768 below zero and 32767 above, truncated.
std::size_t encodePcm16Sse2(const float* in, std::size_t n, std::uint8_t* out) {
    const __m128d lowest = _mm_set1_pd(-1.0), highest = _mm_set1_pd(1.0), zero = _mm_setzero_pd();
    const __m128d below = _mm_set1_pd(32768.0), above = _mm_set1_pd(32767.0);
    const auto convert = [&](__m128d x) {
        x = _mm_and_pd(x, _mm_cmpord_pd(x, x));  // NaN -> 0
        x = _mm_min_pd(_mm_max_pd(x, lowest), highest);
        const __m128d negative = _mm_cmplt_pd(x, zero);
        // Picks the scale for each lane by mask: 32768 where x is negative, 32767 elsewhere.
        const __m128d scale = _mm_or_pd(_mm_and_pd(negative, below), _mm_andnot_pd(negative, above));
        return _mm_cvttpd_epi32(_mm_mul_pd(x, scale));
    };
    std::size_t i = 0;
    // Returns how many samples were done, a multiple of four: of 10 samples it converts 8 and
    // leaves 2 to the caller.
    for (; i + 4 <= n; i += 4) {
        const __m128 four = _mm_loadu_ps(in + i);
        const __m128i low = convert(_mm_cvtps_pd(four));
        const __m128i high = convert(_mm_cvtps_pd(_mm_movehl_ps(four, four)));
        // The pack saturates, but clipping and scaling already keep each value within -32768 to
        // 32767, so it changes nothing.
        const __m128i packed = _mm_packs_epi32(_mm_unpacklo_epi64(low, high), _mm_setzero_si128());
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out + 2 * i), packed);
    }
    return i;
}
#endif

}  // namespace

// The whole sample of a project passes through here when it is saved.
void encodePcm16(std::span<const float> samples, std::uint8_t* out) {
    std::size_t i = 0;
#if defined(__SSE2__)
    // The vector store writes values in the machine's byte order, which matches the file only on
    // little-endian machines; elsewhere the loop below does all the work from i = 0.
    if constexpr (std::endian::native == std::endian::little) i = encodePcm16Sse2(samples.data(), samples.size(), out);
#endif
    for (; i < samples.size(); ++i) {
        // Made unsigned so that the shift brings in zeros: -1.0 becomes -32768, or 0x8000, written
        // as 00 80.
        const auto v = static_cast<std::uint16_t>(pcm16FromSample(samples[i]));
        out[2 * i] = static_cast<std::uint8_t>(v & 0xFF);
        out[2 * i + 1] = static_cast<std::uint8_t>(v >> 8);
    }
}

ByteBuffer encodeWavFile(std::span<const float> samples, std::uint32_t sampleRate) {
    ByteBuffer out = withHeader(samples.size(), 1, sampleRate);
    encodePcm16(samples, out.data() + kHeaderSize);
    return out;
}

void encodePcm16Interleaved(ChannelSpans channels, std::uint64_t first, std::uint64_t count, std::uint8_t* out) {
    const std::size_t n = channels.size();
    // One channel needs no interleaving, so it takes the faster path.
    if (n == 1) return encodePcm16(channels[0].subspan(first, count), out);
    for (std::uint64_t i = 0; i < count; ++i) {
        // `first` counts samples of the stream, not frames: with two channels, sample 3 is channel
        // 1 of frame 1. Output still starts at out[0], so a long stream can be encoded in pieces.
        const std::uint64_t sample = first + i;
        const auto v = static_cast<std::uint16_t>(pcm16FromSample(channels[sample % n][sample / n]));
        out[2 * i] = static_cast<std::uint8_t>(v & 0xFF);
        out[2 * i + 1] = static_cast<std::uint8_t>(v >> 8);
    }
}

ByteBuffer encodeWavChannels(ChannelSpans channels, std::uint32_t sampleRate) {
    // The first channel sets the length for all, so a shorter one would be read past its end.
    const std::size_t frames = channels[0].size();
    const auto count = static_cast<unsigned>(channels.size());
    ByteBuffer out = withHeader(frames, count, sampleRate);
    encodePcm16Interleaved(channels, 0, std::uint64_t{frames} * count, out.data() + kHeaderSize);
    return out;
}

ByteBuffer floatWavHeader(std::size_t dataBytes, unsigned channels, std::uint32_t sampleRate) {
    if (dataBytes > kMaxRiffSize - 36)
        throw std::length_error("WAV data of " + std::to_string(dataBytes) + " bytes exceeds the format's 4 GiB size limit");
    return wavHeader(static_cast<std::uint32_t>(dataBytes), SampleFormat::Float, 32, channels, sampleRate);
}

std::uint32_t wavDataSize(std::size_t frames, unsigned channels) {
    const std::uint64_t maxData = kMaxRiffSize - 36;
    const std::uint64_t bytesPerFrame = std::uint64_t{channels} * 2;
    // Dividing the limit avoids a product that could overflow before it is compared. For stereo
    // the most is 4294967259 / 4 = 1073741814 frames. `channels` must not be 0, which would divide
    // by zero.
    if (frames > maxData / bytesPerFrame)
        throw std::length_error("WAV data of " + std::to_string(frames) + " frames exceeds the format's 4 GiB size limit");
    return static_cast<std::uint32_t>(frames * bytesPerFrame);
}

ByteBuffer encodeWavFile(std::span<const double> samples, std::uint32_t sampleRate) {
    ByteBuffer out = withHeader(samples.size(), 1, sampleRate);
    // Each double is converted directly, without first being rounded to float.
    for (std::size_t i = 0; i < samples.size(); ++i)
        put16(out, kHeaderSize + 2 * i, static_cast<std::uint16_t>(pcm16FromSample(samples[i])));
    return out;
}

}  // namespace norv
