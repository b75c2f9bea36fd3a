#pragma once
// Decoding of a whole audio file held in memory into an AudioBuffer.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <stdexcept>

#include "audio/engine/audio_buffer.h"

namespace norv::engine {

// The data holds no decodable audio: unknown format, garbage, empty, or cut
// before its first complete audio frame.
class DecodeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Finds the format from the content alone (WAV, MP3, Ogg Vorbis/Opus, FLAC,
// MP4/M4A, ADTS AAC, WebM, ...), decodes the first audio stream with all its
// channels and resamples it to targetRate. Data cut short decodes up to the cut.
// Keeps no state between calls: any thread may call it. Throws DecodeError, or
// std::invalid_argument for a targetRate that is not positive.
std::shared_ptr<AudioBuffer> decodeAudio(const uint8_t* data, std::size_t size, double targetRate);

}  // namespace norv::engine
