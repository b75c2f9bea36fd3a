#pragma once
// Decoding of a whole audio file, held in memory or read piece by piece,
// into an AudioBuffer.
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <span>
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

// Where the decoder reads a file from. Reads come mostly in order; a format
// may ask for any position. An input that cannot go on (its source failed, or
// its reader asked it to stop) keeps why: decoding then ends by rethrowing it.
class DecoderInput {
public:
    virtual ~DecoderInput() = default;
    virtual std::uint64_t size() const = 0;
    // The file's first bytes, as many as the input holds at hand (all of a
    // file in memory): where a WAV header is looked for.
    virtual std::span<const std::uint8_t> head() const = 0;
    // Copies up to `capacity` bytes from `position` on: how many, 0 at the
    // end, or -1 when the input cannot go on. Never throws: FFmpeg calls it.
    virtual std::int64_t read(std::uint64_t position, std::uint8_t* to, std::size_t capacity) = 0;
    // Why the input could not go on; null while it can.
    std::exception_ptr failure() const { return failure_; }

protected:
    void setFailure(std::exception_ptr why) { failure_ = std::move(why); }

private:
    std::exception_ptr failure_;
};

// Thrown through decodeAudio when its input was asked to stop. No
// runtime_error, so that what catches failures does not take it for one.
class DecodeStopped : public std::exception {
public:
    const char* what() const noexcept override { return "the decoding was stopped"; }
};

// A file held in memory, which stops when `stopRequested` says so (asked
// before each piece is read).
class MemoryInput : public DecoderInput {
public:
    MemoryInput(const uint8_t* data, std::size_t size, std::function<bool()> stopRequested = {})
        : data_(data), size_(size), stopRequested_(std::move(stopRequested)) {}
    std::uint64_t size() const override { return size_; }
    std::span<const std::uint8_t> head() const override { return {data_, size_}; }
    std::int64_t read(std::uint64_t position, std::uint8_t* to, std::size_t capacity) override;

private:
    const uint8_t* data_;
    std::size_t size_;
    std::function<bool()> stopRequested_;
};

// Sizes past which a file is refused rather than decoded.
struct DecodeLimits {
    static constexpr std::size_t kGiB = std::size_t(1) << 30;
    // The file itself.
    std::size_t maxInputBytes = 2 * kGiB;
    // The decoded audio as 32-bit samples, all channels together: 2 GiB is
    // 93 minutes of stereo at 48 kHz.
    std::size_t maxDecodedBytes = 2 * kGiB;
    // Audio other than the PCM of a WAV file is decoded once without keeping
    // its frames first, so that audio past maxDecodedBytes is refused before
    // its memory is spent, at the cost of a second decoding (for readers that
    // must stay small when they refuse, such as a project's archive).
    bool countFirst = false;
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
// data chunk says, whatever follows, and one whose PCM audio would decode past
// maxDecodedBytes is refused before its audio is read (other audio too, when
// the limits ask to count first). When report is given
// it says whether the result is partial and why.
// Keeps no state between calls: any thread may call it. Throws DecodeError
// (also for data past the limits, or when memory runs out), or
// std::invalid_argument for a targetRate that is not positive.
std::shared_ptr<AudioBuffer> decodeAudio(const uint8_t* data, std::size_t size, double targetRate,
                                         DecodeReport* report = nullptr, const DecodeLimits& limits = {});

// The same from an input: the decoded frames are the only copy of the audio
// held. Rethrows the input's failure when it could not go on.
std::shared_ptr<AudioBuffer> decodeAudio(DecoderInput& input, double targetRate, DecodeReport* report = nullptr,
                                         const DecodeLimits& limits = {});

}  // namespace norv::engine
