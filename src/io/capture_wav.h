#pragma once
// A finished capture file turned into a WAV file, off the user-interface
// thread: as a 16-bit PCM file written piece by piece (memory stays small
// however long the capture), or as one 32-bit float file in memory for the
// decoder.
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "io/byte_buffer.h"
#include "io/capture_file.h"

namespace norv {

// Writes `capture` at `path` as a 16-bit PCM WAV file with the samples the
// in-memory writers would write. `goOn(fraction done)` is asked between
// pieces; when it answers false the writing stops and leaves no file. Any
// earlier file at `path` is replaced only by a complete one. False when
// stopped or on a failure (`error` then says why).
bool writePcm16WavFile(CaptureFile& capture, std::uint32_t sampleRate, const QString& path,
                       const std::function<bool(double)>& goOn, QString& error);

// The whole capture as a float WAV file in memory; none on a failure.
std::optional<ByteBuffer> floatWavFromCapture(CaptureFile& capture, std::uint32_t sampleRate, std::string& error);

}  // namespace norv
