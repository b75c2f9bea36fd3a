#include "audio/engine/decoding/decoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libswresample/swresample.h>
}

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

namespace norv::engine {
namespace {

constexpr int kIoBufferSize = 64 * 1024;
// The output is reserved from the container's duration, but never beyond this
// many frames per input byte (plus one second): a damaged header can claim hours.
constexpr std::size_t kMaxReservedFramesPerByte = 16;

std::string errorText(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

[[noreturn]] void fail(const std::string& what, int code) {
    throw DecodeError(what + ": " + errorText(code));
}

// Bytes in memory as an FFmpeg input.
struct MemorySource {
    const uint8_t* data;
    std::size_t size;
    std::size_t position = 0;

    static int read(void* opaque, uint8_t* buffer, int capacity) {
        auto* source = static_cast<MemorySource*>(opaque);
        if (source->position >= source->size) return AVERROR_EOF;
        const std::size_t n = std::min<std::size_t>(std::size_t(capacity), source->size - source->position);
        std::memcpy(buffer, source->data + source->position, n);
        source->position += n;
        return int(n);
    }

    // Positions past the end are allowed: reads there report the end.
    static int64_t seek(void* opaque, int64_t offset, int whence) {
        auto* source = static_cast<MemorySource*>(opaque);
        whence &= ~AVSEEK_FORCE;
        if (whence == AVSEEK_SIZE) return int64_t(source->size);
        int64_t base = 0;
        if (whence == SEEK_CUR) base = int64_t(source->position);
        else if (whence == SEEK_END) base = int64_t(source->size);
        else if (whence != SEEK_SET) return AVERROR(EINVAL);
        const int64_t target = base + offset;
        if (target < 0) return AVERROR(EINVAL);
        source->position = std::size_t(target);
        return target;
    }
};

struct IoDeleter {
    void operator()(AVIOContext* io) const {
        av_freep(&io->buffer);  // FFmpeg may have replaced the buffer it was given
        avio_context_free(&io);
    }
};
struct FormatDeleter {
    void operator()(AVFormatContext* format) const { avformat_close_input(&format); }
};
struct CodecDeleter {
    void operator()(AVCodecContext* codec) const { avcodec_free_context(&codec); }
};
struct PacketDeleter {
    void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};
struct FrameDeleter {
    void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};
struct ResamplerDeleter {
    void operator()(SwrContext* swr) const { swr_free(&swr); }
};

// An AVChannelLayout that frees what it holds.
struct ChannelLayout {
    AVChannelLayout value{};
    ChannelLayout() = default;
    ChannelLayout(const ChannelLayout&) = delete;
    ChannelLayout& operator=(const ChannelLayout&) = delete;
    ~ChannelLayout() { av_channel_layout_uninit(&value); }

    void copyFrom(const AVChannelLayout& other) {
        av_channel_layout_uninit(&value);
        if (int r = av_channel_layout_copy(&value, &other); r < 0) fail("bad channel layout", r);
    }
};

template <typename T>
T* checkedAlloc(T* p) {
    if (!p) throw std::bad_alloc();
    return p;
}

// One decoding run: the demuxer, the decoder of the first audio stream, and a
// resampler to planar float at the target rate, set up from the first frame (and
// again if the stream changes its format on the way).
class Decoding {
public:
    Decoding(const uint8_t* data, std::size_t size, int targetRate)
        : source_{data, size}, targetRate_(targetRate) {
        openInput();
        openDecoder();
    }

    std::shared_ptr<AudioBuffer> run() {
        std::unique_ptr<AVPacket, PacketDeleter> packet(checkedAlloc(av_packet_alloc()));
        // A read error (data cut short or damaged) ends the stream like its end does.
        while (av_read_frame(format_.get(), packet.get()) >= 0) {
            if (packet->stream_index == stream_->index) decodePacket(packet.get());
            av_packet_unref(packet.get());
        }
        decodePacket(nullptr);  // drain the decoder
        if (resampler_) drainResampler();
        if (frames_ == 0) throw DecodeError("no audio could be decoded from the data");

        return AudioBuffer::adopt(std::move(output_), targetRate_);
    }

private:
    void openInput() {
        auto* ioBuffer = static_cast<uint8_t*>(checkedAlloc(av_malloc(kIoBufferSize)));
        AVIOContext* io = avio_alloc_context(ioBuffer, kIoBufferSize, 0, &source_,
                                             &MemorySource::read, nullptr, &MemorySource::seek);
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
        if (int r = avformat_find_stream_info(format, nullptr); r < 0)
            fail("unreadable audio data", r);

        for (unsigned i = 0; i < format->nb_streams; ++i) {
            AVStream* stream = format->streams[i];
            if (!stream_ && stream->codecpar->codec_type == AVMEDIA_TYPE_AUDIO) stream_ = stream;
            else stream->discard = AVDISCARD_ALL;
        }
        if (!stream_) throw DecodeError("the data holds no audio stream");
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

    std::size_t expectedFrames() const {
        double seconds = 0.0;
        if (format_->duration > 0) seconds = double(format_->duration) / AV_TIME_BASE;
        else if (stream_->duration > 0) seconds = double(stream_->duration) * av_q2d(stream_->time_base);
        const double limit = double(source_.size) * kMaxReservedFramesPerByte;
        return std::size_t(std::min(seconds * targetRate_, limit)) + std::size_t(targetRate_);
    }

    // Packets the decoder rejects as invalid are skipped, so damaged data plays
    // what is left of it.
    void decodePacket(const AVPacket* packet) {
        int r = avcodec_send_packet(codec_.get(), packet);
        if (r == AVERROR_INVALIDDATA) return;
        if (r < 0 && r != AVERROR_EOF) fail("audio decoding failed", r);
        while ((r = avcodec_receive_frame(codec_.get(), frame_.get())) >= 0) {
            resample(frame_.get());
            av_frame_unref(frame_.get());
        }
        if (r != AVERROR(EAGAIN) && r != AVERROR_EOF && r != AVERROR_INVALIDDATA)
            fail("audio decoding failed", r);
    }

    bool formatChanged(const AVFrame* frame) const {
        return frame->format != inputFormat_ || frame->sample_rate != inputRate_ ||
               av_channel_layout_compare(&frame->ch_layout, &inputLayout_.value) != 0;
    }

    void setUpResampler(const AVFrame* frame) {
        if (frame->ch_layout.nb_channels <= 0 || frame->sample_rate <= 0)
            throw DecodeError("audio frame without channels or rate");
        ChannelLayout layout;
        if (frame->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC)
            av_channel_layout_default(&layout.value, frame->ch_layout.nb_channels);
        else
            layout.copyFrom(frame->ch_layout);
        if (output_.empty()) {
            // The output keeps the first frame's channels to the end.
            outputLayout_.copyFrom(layout.value);
            output_.resize(std::size_t(layout.value.nb_channels));
            planes_.resize(output_.size());
            for (auto& channel : output_) channel.reserve(expectedFrames());
        } else {
            drainResampler();
        }
        SwrContext* swr = nullptr;
        int r = swr_alloc_set_opts2(&swr, &outputLayout_.value, AV_SAMPLE_FMT_FLTP, targetRate_,
                                    &layout.value, AVSampleFormat(frame->format), frame->sample_rate,
                                    0, nullptr);
        resampler_.reset(swr);
        if (r < 0 || (r = swr_init(swr)) < 0) fail("cannot resample the audio", r);
        inputLayout_.copyFrom(frame->ch_layout);
        inputFormat_ = frame->format;
        inputRate_ = frame->sample_rate;
    }

    // Converts count input frames (none when draining) onto the end of the output.
    void convert(const uint8_t* const* input, int count) {
        const int capacity = swr_get_out_samples(resampler_.get(), count);
        if (capacity <= 0) return;
        for (std::size_t c = 0; c < output_.size(); ++c) {
            output_[c].resize(frames_ + std::size_t(capacity));
            planes_[c] = reinterpret_cast<uint8_t*>(output_[c].data() + frames_);
        }
        const int converted = swr_convert(resampler_.get(), planes_.data(), capacity,
                                          const_cast<const uint8_t**>(input), count);
        if (converted < 0) fail("cannot resample the audio", converted);
        frames_ += std::size_t(converted);
        for (auto& channel : output_) channel.resize(frames_);
    }

    void resample(const AVFrame* frame) {
        if (!resampler_ || formatChanged(frame)) setUpResampler(frame);
        convert(frame->extended_data, frame->nb_samples);
    }

    void drainResampler() {
        std::size_t before;
        do {
            before = frames_;
            convert(nullptr, 0);
        } while (frames_ != before);
    }

    MemorySource source_;
    int targetRate_;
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
};

}  // namespace

std::shared_ptr<AudioBuffer> decodeAudio(const uint8_t* data, std::size_t size, double targetRate) {
    if (!std::isfinite(targetRate) || targetRate < 1.0)
        throw std::invalid_argument("decodeAudio: the target rate must be positive");
    if (!data || size == 0) throw DecodeError("no data to decode");
    // FFmpeg's own messages about damaged input would only repeat the exception.
    static std::once_flag quiet;
    std::call_once(quiet, [] { av_log_set_level(AV_LOG_FATAL); });
    return Decoding(data, size, int(std::lround(targetRate))).run();
}

}  // namespace norv::engine
