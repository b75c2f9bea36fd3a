#pragma once
// The WAV writers: canonical 16-bit PCM files (and a float header) with a 44-byte header and no other
// chunks, built whole in memory. Samples are clipped to [-1, 1], scaled by
// 32768 below zero and 32767 above, truncated toward zero; NaN is written as 0.
// Data that does not fit the format's 32-bit size fields is refused with
// std::length_error instead of producing a corrupt file.
#include <cstddef>
#include <cstdint>
#include <span>

#include "io/byte_buffer.h"

namespace norv {

// One channel, one sample per frame.
ByteBuffer encodeWavFile(std::span<const double> samples, std::uint32_t sampleRate);
ByteBuffer encodeWavFile(std::span<const float> samples, std::uint32_t sampleRate);

// The 44-byte header of a file of 32-bit float samples, channels interleaved,
// whose `dataBytes` bytes of samples follow it.
ByteBuffer floatWavHeader(std::size_t dataBytes, unsigned channels, std::uint32_t sampleRate);

// The 16-bit value a sample is written as; inline and without branches, so
// that the loops over it vectorise.
inline std::int16_t pcm16FromSample(double x) {
    x = x == x ? x : 0.0;  // NaN
    x = x < -1.0 ? -1.0 : x > 1.0 ? 1.0 : x;
    return static_cast<std::int16_t>(x * (x < 0 ? 32768.0 : 32767.0));  // truncates toward zero
}

// The 44-byte header of a 16-bit PCM file of `frames` frames; throws
// std::length_error as the writers do.
ByteBuffer pcm16WavHeader(std::size_t frames, unsigned channels, std::uint32_t sampleRate);

// Writes each sample as its 16-bit value, little-endian, 2 bytes each, at `out`.
void encodePcm16(std::span<const float> samples, std::uint8_t* out);

// Channels of equal length, written interleaved: sample i of the stream is
// channel i % channels of frame i / channels.
using ChannelSpans = std::span<const std::span<const float>>;

// Writes `count` samples of the interleaved stream, from sample `first` on, at `out`.
void encodePcm16Interleaved(ChannelSpans channels, std::uint64_t first, std::uint64_t count, std::uint8_t* out);

// A file of as many channels as given (at least one), as long as they are.
ByteBuffer encodeWavChannels(ChannelSpans channels, std::uint32_t sampleRate);

// Bytes of sample data for the given frames and channels; throws
// std::length_error when the file's size fields cannot hold it.
std::uint32_t wavDataSize(std::size_t frames, unsigned channels);

}  // namespace norv
