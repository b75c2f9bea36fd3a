#pragma once
// A recording's pieces (32-bit float samples, channels interleaved, in the
// order they were captured) joined into one WAV file in memory: the capture
// stays lossless on its way to the decoder.
#include <cstdint>
#include <vector>

#include "io/byte_buffer.h"

namespace norv {

using RecordedPiece = std::vector<unsigned char>;

RecordedPiece pieceFromSamples(const std::vector<float>& interleaved);

ByteBuffer joinRecordedPieces(const std::vector<RecordedPiece>& pieces, unsigned channels, std::uint32_t sampleRate);

}  // namespace norv
