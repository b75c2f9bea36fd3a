/*
 * Turns captured float samples into raw bytes and joins such pieces behind a WAV header. The bytes
 * are copied unchanged, so the samples keep this machine's byte order.
 */
#include "recording/recorded_wav.h"

#include <cstring>

#include "io/wav_encoder.h"

namespace norv {

RecordedPiece pieceFromSamples(const std::vector<float>& interleaved) {
    RecordedPiece piece(interleaved.size() * sizeof(float));
    std::memcpy(piece.data(), interleaved.data(), piece.size());
    return piece;
}

ByteBuffer joinRecordedPieces(const std::vector<RecordedPiece>& pieces, unsigned channels, std::uint32_t sampleRate) {
    // The header needs the total size, so the pieces are summed before any is copied.
    std::size_t dataBytes = 0;
    for (const RecordedPiece& piece : pieces) dataBytes += piece.size();
    ByteBuffer file = floatWavHeader(dataBytes, channels, sampleRate);
    file.reserve(file.size() + dataBytes);
    for (const RecordedPiece& piece : pieces) file.insert(file.end(), piece.begin(), piece.end());
    return file;
}

}  // namespace norv
