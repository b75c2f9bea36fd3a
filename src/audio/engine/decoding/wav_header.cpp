/*
 * Walks the RIFF chunks of a WAV header to find where the audio data starts and how long it claims
 * to be, then derives the duration from the byte rate.
 */
#include "audio/engine/decoding/wav_header.h"

#include <cstring>

namespace norv::engine {
namespace {

std::uint32_t littleEndian32(const uint8_t* p) {
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}

bool isTag(const uint8_t* p, const char* tag) { return std::memcmp(p, tag, 4) == 0; }

}  // namespace

std::optional<WavData> statedWavData(const uint8_t* data, std::size_t size) {
    constexpr std::size_t kChunkHeader = 8;
    if (size < 12 || !isTag(data, "RIFF") || !isTag(data + 8, "WAVE")) return std::nullopt;
    std::uint32_t byteRate = 0;
    for (std::size_t at = 12; at + kChunkHeader <= size;) {
        const std::uint32_t length = littleEndian32(data + at + 4);
        // The byte rate ends 12 bytes into the chunk's body, so that much must be at hand.
        if (isTag(data + at, "fmt ") && length >= 16 && at + kChunkHeader + 12 <= size)
            byteRate = littleEndian32(data + at + kChunkHeader + 8);
        if (isTag(data + at, "data")) {
            WavData stated{at + kChunkHeader, length, byteRate};
            // These two lengths count as unknown; the offset and byte rate are still returned.
            if (length == 0 || length == 0xFFFFFFFFu) stated.length.reset();
            return stated;
        }
        // A 5-byte chunk at 12 puts the next at 12 + 8 + 5 + 1 = 26.
        at += kChunkHeader + std::size_t(length) + (length & 1);  // chunks are padded to even sizes
    }
    return std::nullopt;
}

std::optional<double> statedWavSeconds(const uint8_t* data, std::size_t size) {
    const std::optional<WavData> stated = statedWavData(data, size);
    // The byte rate stays 0 when no usable format chunk precedes the data.
    if (!stated || !stated->length || stated->byteRate == 0) return std::nullopt;
    return double(*stated->length) / stated->byteRate;
}

}  // namespace norv::engine
