#pragma once
// Owning handles for the FFmpeg objects a decoding run uses, and FFmpeg's
// view of a decoder input.
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libswresample/swresample.h>
}

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <string>

#include "audio/engine/decoding/decoder.h"

namespace norv::engine::ffmpeg {

// FFmpeg's description of an error code.
std::string errorText(int code);

// A decoder input read from a position of its own. Positions past the end
// are allowed: reads there report the end.
struct InputCursor {
    DecoderInput& input;
    std::uint64_t position = 0;

    static int read(void* opaque, uint8_t* buffer, int capacity);
    static int64_t seek(void* opaque, int64_t offset, int whence);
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

    // Returns FFmpeg's error code (negative) on failure.
    int copyFrom(const AVChannelLayout& other) {
        av_channel_layout_uninit(&value);
        return av_channel_layout_copy(&value, &other);
    }
};

template <typename T>
T* checkedAlloc(T* p) {
    if (!p) throw std::bad_alloc();
    return p;
}

}  // namespace norv::engine::ffmpeg
