#pragma once
// Decoding of a whole audio file held in memory into an AudioBuffer.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>

#include "audio/engine/audio_buffer.h"

namespace norv::engine {

// The data holds no decodable audio (unknown format, garbage, empty, or cut
// before its first complete audio frame), or more than the limits allow.
class DecodeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// What decoding had to leave out of a file it could decode.
struct DecodeReport {
    // The result lacks audio the file should hold: the file ends before its
    // stated length or could not be read to its end, or damaged frames had to
    // be dropped (their duration is silence in the result).
    bool partial = false;
    // Why, in a sentence for the user, e.g. "the file ends early: 0.52 s of
    // its 1.00 s could be decoded"; empty when nothing was left out.
    std::string reason;
};

// Sizes past which a file is refused rather than decoded.
struct DecodeLimits {
    static constexpr std::size_t kGiB = std::size_t(1) << 30;
    // The file itself.
    std::size_t maxInputBytes = 2 * kGiB;
    // The decoded audio as 32-bit samples, all channels together: 2 GiB is
    // 93 minutes of stereo at 48 kHz.
    std::size_t maxDecodedBytes = 2 * kGiB;
};

// Sample rates a file may have. Others are refused before anything is
// resampled: a rate of 1 Hz would turn each byte into tens of thousands of
// output frames, one of hundreds of megahertz cost seconds per second.
constexpr int kLowestFileRate = 1000;
constexpr int kHighestFileRate = 768000;

// Finds the format from the content alone (WAV, MP3, Ogg Vorbis/Opus, FLAC,
// MP4/M4A, ADTS AAC, WebM, ...), decodes the first audio stream with all its
// channels and resamples it to targetRate. Data cut short decodes up to the
// cut; frames lost inside the file are replaced by silence of their duration,
// so what follows them keeps its time; a WAV file ends where its header's
// data chunk says, whatever follows. When report is given it says whether
// the result is partial and why.
// Keeps no state between calls: any thread may call it. Throws DecodeError
// (also for data past the limits, or when memory runs out), or
// std::invalid_argument for a targetRate that is not positive.
std::shared_ptr<AudioBuffer> decodeAudio(const uint8_t* data, std::size_t size, double targetRate,
                                         DecodeReport* report = nullptr, const DecodeLimits& limits = {});

}  // namespace norv::engine
