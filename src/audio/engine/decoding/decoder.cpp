#include "audio/engine/decoding/decoder.h"

#include "audio/engine/decoding/ffmpeg_handles.h"
#include "audio/engine/decoding/frame_timeline.h"
#include "audio/engine/decoding/wav_header.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace norv::engine {
namespace {

using namespace ffmpeg;

constexpr int kIoBufferSize = 64 * 1024;
// The output is reserved from the container's duration, but never beyond this
// many frames per input byte (plus one second): a damaged header can claim hours.
constexpr std::size_t kMaxReservedFramesPerByte = 16;
// Decoded audio this much shorter than the length the file states means the
// file ends early. Stated lengths may count an encoder's delay and padding,
// which the decoder removes (40 ms for a one-second MP3).
constexpr double kShortfallToleranceSeconds = 0.1;
void checkFileRate(int rate) {
    if (rate != 0 && (rate < kLowestFileRate || rate > kHighestFileRate))
        throw DecodeError("the sample rate of " + std::to_string(rate) + " Hz is outside " +
                          std::to_string(kLowestFileRate) + " to " + std::to_string(kHighestFileRate) + " Hz");
}

[[noreturn]] void fail(const std::string& what, int code) {
    throw DecodeError(what + ": " + errorText(code));
}

std::string describeBytes(std::size_t bytes) {
    if (bytes % DecodeLimits::kGiB == 0) return std::to_string(bytes / DecodeLimits::kGiB) + " GiB";
    if (bytes % (std::size_t(1) << 20) == 0) return std::to_string(bytes >> 20) + " MiB";
    return std::to_string(bytes) + " bytes";
}

std::string describeSeconds(double seconds) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f s", seconds);
    return text;
}

// Whether a decoding run keeps the frames it makes, or only counts them.
enum class Output { kept, counted };

// One decoding run: the demuxer, the decoder of the first audio stream, and a
// resampler to planar float at the target rate, set up from the first frame (and
// again if the stream changes its format on the way).
class Decoding {
public:
    Decoding(DecoderInput& input, int targetRate, const DecodeLimits& limits, Output output)
        : source_{input}, targetRate_(targetRate), limits_(limits), keep_(output == Output::kept) {
        openInput();
        // An input that could not go on while its header was read goes no further.
        if (const std::exception_ptr why = input.failure()) std::rethrow_exception(why);
        openDecoder();
        timeline_ = FrameTimeline(statedSeconds());
    }

    // Whether the header alone showed that the decoded audio fits (the PCM
    // audio of a WAV file).
    bool fitsByItsHeader() const { return fitsByItsHeader_; }

    std::shared_ptr<AudioBuffer> run(DecodeReport& report) {
        decodeAll();
        report = describeLosses();
        return AudioBuffer::adopt(std::move(output_), targetRate_);
    }

    // Decodes to the end, keeping only what one frame needs: throws as run()
    // does, for audio past the limits too, before their memory is spent.
    void count() { decodeAll(); }

private:
    void decodeAll() {
        std::unique_ptr<AVPacket, PacketDeleter> packet(checkedAlloc(av_packet_alloc()));
        // A read error (data cut short or damaged) ends the stream like its end does.
        int r;
        while ((r = av_read_frame(format_.get(), packet.get())) >= 0) {
            if (packet->stream_index == stream_->index) decodePacket(packet.get());
            av_packet_unref(packet.get());
        }
        if (const std::exception_ptr why = source_.input.failure()) std::rethrow_exception(why);
        readFailed_ = r != AVERROR_EOF;
        decodePacket(nullptr);  // drain the decoder
        if (resampler_) drainResampler();
        if (frames_ == 0) throw DecodeError("no audio could be decoded from the data");
    }

    void openInput() {
        auto* ioBuffer = static_cast<uint8_t*>(checkedAlloc(av_malloc(kIoBufferSize)));
        AVIOContext* io = avio_alloc_context(ioBuffer, kIoBufferSize, 0, &source_,
                                             &InputCursor::read, nullptr, &InputCursor::seek);
        if (!io) {
            av_free(ioBuffer);
            throw std::bad_alloc();
        }
        io_.reset(io);

        AVFormatContext* format = checkedAlloc(avformat_alloc_context());
        format->pb = io;
        format->flags |= AVFMT_FLAG_CUSTOM_IO;
        // An empty name: the format is found from the content alone. On failure
        // FFmpeg frees the context itself.
        if (int r = avformat_open_input(&format, "", nullptr, nullptr); r < 0)
            fail("unrecognised audio data", r);
        format_.reset(format);
        // A WAV file's header tells all before any audio is read.
        if (format->nb_streams > 0 && format->streams[0]->codecpar->codec_type == AVMEDIA_TYPE_AUDIO) {
            checkFileRate(format->streams[0]->codecpar->sample_rate);
            fitsByItsHeader_ = refuseWavPastTheLimit(*format->streams[0]->codecpar);
        }
        if (int r = avformat_find_stream_info(format, nullptr); r < 0)
            fail("unreadable audio data", r);

        for (unsigned i = 0; i < format->nb_streams; ++i) {
            AVStream* stream = format->streams[i];
            if (!stream_ && stream->codecpar->codec_type == AVMEDIA_TYPE_AUDIO) stream_ = stream;
            else stream->discard = AVDISCARD_ALL;
        }
        if (!stream_) throw DecodeError("the data holds no audio stream");
        checkFileRate(stream_->codecpar->sample_rate);
    }

    void openDecoder() {
        const AVCodec* decoder = avcodec_find_decoder(stream_->codecpar->codec_id);
        if (!decoder) throw DecodeError("no decoder for this audio format");
        codec_.reset(checkedAlloc(avcodec_alloc_context3(decoder)));
        if (int r = avcodec_parameters_to_context(codec_.get(), stream_->codecpar); r < 0)
            fail("bad audio stream parameters", r);
        codec_->pkt_timebase = stream_->time_base;
        if (int r = avcodec_open2(codec_.get(), decoder, nullptr); r < 0)
            fail("cannot open the audio decoder", r);
        frame_.reset(checkedAlloc(av_frame_alloc()));
    }

    // The length the container states, when it states one (an estimate from
    // the bit rate does not count).
    std::optional<double> statedSeconds() const {
        const std::span<const std::uint8_t> head = source_.input.head();
        if (auto wav = statedWavSeconds(head.data(), head.size())) return wav;
        if (format_->duration_estimation_method == AVFMT_DURATION_FROM_BITRATE) return std::nullopt;
        if (stream_->duration > 0) return double(stream_->duration) * av_q2d(stream_->time_base);
        if (format_->duration > 0) return double(format_->duration) / AV_TIME_BASE;
        return std::nullopt;
    }

    std::size_t maxFrames() const { return maxFrames(output_.size()); }
    std::size_t maxFrames(std::size_t channels) const {
        return limits_.maxDecodedBytes / (sizeof(float) * channels);
    }

    [[noreturn]] void failTooLong() const {
        throw DecodeError("the audio is too long: more than " + describeBytes(limits_.maxDecodedBytes) +
                          " once decoded");
    }

    std::size_t expectedFrames() const {
        const double seconds = statedSeconds().value_or(0.0);
        const double limit = double(source_.input.size()) * kMaxReservedFramesPerByte;
        const std::size_t frames = std::size_t(std::min(seconds * targetRate_, limit)) + std::size_t(targetRate_);
        return std::min(frames, maxFrames());
    }

    // The PCM audio of a WAV file decodes to as many frames as its data
    // chunk holds (or, cut short, as the file holds), so one that cannot fit
    // is refused before its audio is read. Whether the header told.
    bool refuseWavPastTheLimit(const AVCodecParameters& stream) const {
        const std::span<const std::uint8_t> head = source_.input.head();
        const std::optional<WavData> data = statedWavData(head.data(), head.size());
        const int bits = av_get_exact_bits_per_sample(stream.codec_id);
        const int channels = stream.ch_layout.nb_channels;
        if (!data || bits < 8 || bits % 8 != 0 || channels <= 0 || stream.sample_rate <= 0) return false;
        const std::uint64_t size = source_.input.size();
        const std::uint64_t present = size > data->offset ? size - data->offset : 0;
        const std::uint64_t bytes = std::min<std::uint64_t>(present, data->length.value_or(present));
        const std::uint64_t frames = bytes / (std::uint64_t(channels) * std::uint64_t(bits / 8));
        if (double(frames) * targetRate_ / stream.sample_rate > double(maxFrames(std::size_t(channels))))
            failTooLong();
        return true;
    }

    // Packets the decoder rejects as invalid are skipped, so damaged data plays
    // what is left of it. Whether they were inside the file or at its end shows
    // once the next frame decodes.
    void decodePacket(const AVPacket* packet) {
        int r = avcodec_send_packet(codec_.get(), packet);
        if (r == AVERROR_INVALIDDATA) {
            ++droppedSinceLastFrame_;
            return;
        }
        if (r < 0 && r != AVERROR_EOF) fail("audio decoding failed", r);
        while ((r = avcodec_receive_frame(codec_.get(), frame_.get())) >= 0) {
            droppedInside_ += droppedSinceLastFrame_;
            droppedSinceLastFrame_ = 0;
            resample(frame_.get());
            av_frame_unref(frame_.get());
        }
        if (r == AVERROR_INVALIDDATA) ++droppedSinceLastFrame_;
        else if (r != AVERROR(EAGAIN) && r != AVERROR_EOF) fail("audio decoding failed", r);
    }

    bool formatChanged(const AVFrame* frame) const {
        return frame->format != inputFormat_ || frame->sample_rate != inputRate_ ||
               av_channel_layout_compare(&frame->ch_layout, &inputLayout_.value) != 0;
    }

    void setUpResampler(const AVFrame* frame) {
        if (frame->ch_layout.nb_channels <= 0 || frame->sample_rate <= 0)
            throw DecodeError("audio frame without channels or rate");
        checkFileRate(frame->sample_rate);
        ChannelLayout layout;
        if (frame->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC)
            av_channel_layout_default(&layout.value, frame->ch_layout.nb_channels);
        else if (int r = layout.copyFrom(frame->ch_layout); r < 0)
            fail("bad channel layout", r);
        if (output_.empty()) {
            // The output keeps the first frame's channels to the end.
            if (int r = outputLayout_.copyFrom(layout.value); r < 0) fail("bad channel layout", r);
            output_.resize(std::size_t(layout.value.nb_channels));
            planes_.resize(output_.size());
            const std::size_t reserve = keep_ ? expectedFrames() : 0;
            for (auto& channel : output_) channel.reserve(reserve);
        } else {
            drainResampler();
        }
        SwrContext* swr = nullptr;
        int r = swr_alloc_set_opts2(&swr, &outputLayout_.value, AV_SAMPLE_FMT_FLTP, targetRate_,
                                    &layout.value, AVSampleFormat(frame->format), frame->sample_rate,
                                    0, nullptr);
        resampler_.reset(swr);
        if (r < 0 || (r = swr_init(swr)) < 0) fail("cannot resample the audio", r);
        if (r = inputLayout_.copyFrom(frame->ch_layout); r < 0) fail("bad channel layout", r);
        inputFormat_ = frame->format;
        inputRate_ = frame->sample_rate;
    }

    // Converts count input frames (none when draining) onto the end of the
    // output; when counting, over the last ones converted.
    void convert(const uint8_t* const* input, int count) {
        const int capacity = swr_get_out_samples(resampler_.get(), count);
        if (capacity <= 0) return;
        if (frames_ + std::size_t(capacity) > maxFrames()) failTooLong();
        const std::size_t at = keep_ ? frames_ : 0;
        for (std::size_t c = 0; c < output_.size(); ++c) {
            output_[c].resize(at + std::size_t(capacity));
            planes_[c] = reinterpret_cast<uint8_t*>(output_[c].data() + at);
        }
        const int converted = swr_convert(resampler_.get(), planes_.data(), capacity,
                                          const_cast<const uint8_t**>(input), count);
        if (converted < 0) fail("cannot resample the audio", converted);
        frames_ += std::size_t(converted);
        if (keep_)
            for (auto& channel : output_) channel.resize(frames_);
    }

    std::optional<double> frameStart(const AVFrame* frame) const {
        if (frame->best_effort_timestamp == AV_NOPTS_VALUE) return std::nullopt;
        return double(frame->best_effort_timestamp) * av_q2d(stream_->time_base);
    }

    // Silence for frames lost before this one goes into the resampler first,
    // so it comes out in its place.
    void resample(const AVFrame* frame) {
        if (!resampler_ || formatChanged(frame)) setUpResampler(frame);
        const std::int64_t silence = timeline_.silenceBefore(frameStart(frame), frame->nb_samples, frame->sample_rate);
        if (silence > 0) {
            if (frames_ + std::size_t(silence * targetRate_ / frame->sample_rate) > maxFrames()) failTooLong();
            if (int r = swr_inject_silence(resampler_.get(), int(silence)); r < 0) fail("cannot resample the audio", r);
        }
        convert(frame->extended_data, frame->nb_samples);
    }

    void drainResampler() {
        std::size_t before;
        do {
            before = frames_;
            convert(nullptr, 0);
        } while (frames_ != before);
    }

    DecodeReport describeLosses() const {
        std::vector<std::string> reasons;
        const double decoded = double(frames_) / targetRate_;
        const std::optional<double> stated = statedSeconds();
        if (stated && decoded < *stated - kShortfallToleranceSeconds)
            reasons.push_back("the file ends early: " + describeSeconds(decoded) + " of its " +
                              describeSeconds(*stated) + " could be decoded");
        else if (readFailed_ || droppedSinceLastFrame_ > 0)
            reasons.push_back("the end of the file is cut off or damaged");
        if (timeline_.gaps() > 0)
            reasons.push_back(std::to_string(std::lround(timeline_.filledSeconds() * 1000)) +
                              " ms of damaged audio inside the file were replaced by silence");
        else if (droppedInside_ > 0)
            reasons.push_back("damaged audio inside the file could not be decoded");

        DecodeReport report;
        report.partial = !reasons.empty();
        for (const auto& reason : reasons) report.reason += (report.reason.empty() ? "" : "; ") + reason;
        return report;
    }

    InputCursor source_;
    int targetRate_;
    DecodeLimits limits_;
    bool keep_;
    bool fitsByItsHeader_ = false;
    std::unique_ptr<AVIOContext, IoDeleter> io_;
    std::unique_ptr<AVFormatContext, FormatDeleter> format_;  // closed before io_ is freed
    AVStream* stream_ = nullptr;
    std::unique_ptr<AVCodecContext, CodecDeleter> codec_;
    std::unique_ptr<AVFrame, FrameDeleter> frame_;
    std::unique_ptr<SwrContext, ResamplerDeleter> resampler_;
    int inputFormat_ = -1;
    int inputRate_ = 0;
    ChannelLayout inputLayout_;
    ChannelLayout outputLayout_;
    std::vector<AudioBuffer::Channel> output_;  // planar, frames_ long
    std::vector<uint8_t*> planes_;            // where the resampler writes next
    std::size_t frames_ = 0;
    FrameTimeline timeline_;
    bool readFailed_ = false;
    int droppedInside_ = 0;          // rejected packets followed by decoded audio
    int droppedSinceLastFrame_ = 0;  // rejected packets after the last decoded frame
};

}  // namespace

std::int64_t MemoryInput::read(std::uint64_t position, std::uint8_t* to, std::size_t capacity) {
    if (stopRequested_ && stopRequested_()) {
        setFailure(std::make_exception_ptr(DecodeStopped()));
        return -1;
    }
    if (position >= size_) return 0;
    const auto n = std::size_t(std::min<std::uint64_t>(capacity, size_ - position));
    std::memcpy(to, data_ + position, n);
    return std::int64_t(n);
}

std::shared_ptr<AudioBuffer> decodeAudio(DecoderInput& input, double targetRate, DecodeReport* report,
                                         const DecodeLimits& limits) {
    if (!std::isfinite(targetRate) || targetRate < 1.0)
        throw std::invalid_argument("decodeAudio: the target rate must be positive");
    if (input.size() == 0) throw DecodeError("no data to decode");
    if (input.size() > limits.maxInputBytes)
        throw DecodeError("the file is too large: more than " + describeBytes(limits.maxInputBytes));
    // FFmpeg's own messages about damaged input would only repeat the exception.
    static std::once_flag quiet;
    std::call_once(quiet, [] { av_log_set_level(AV_LOG_FATAL); });
    DecodeReport ignored;
    const int rate = int(std::lround(targetRate));
    try {
        // Other formats can pack hours into a few bytes: counted first, audio
        // past the limits is refused before its memory is spent.
        if (limits.countFirst) {
            if (Decoding counting(input, rate, limits, Output::counted); !counting.fitsByItsHeader()) counting.count();
        }
        return Decoding(input, rate, limits, Output::kept).run(report ? *report : ignored);
    } catch (const DecodeError&) {
        // What FFmpeg makes of an input that stopped is no reason to tell.
        if (const std::exception_ptr why = input.failure()) std::rethrow_exception(why);
        throw;
    } catch (const std::bad_alloc&) {
        throw DecodeError("not enough memory to decode the audio");
    }
}

std::shared_ptr<AudioBuffer> decodeAudio(const uint8_t* data, std::size_t size, double targetRate,
                                         DecodeReport* report, const DecodeLimits& limits) {
    if (!data) size = 0;
    MemoryInput input(data, size);
    return decodeAudio(input, targetRate, report, limits);
}

}  // namespace norv::engine
