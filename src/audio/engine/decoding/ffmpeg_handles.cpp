#include "audio/engine/decoding/ffmpeg_handles.h"

#include <algorithm>
#include <cstring>

namespace norv::engine::ffmpeg {

std::string errorText(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

int MemorySource::read(void* opaque, uint8_t* buffer, int capacity) {
    auto* source = static_cast<MemorySource*>(opaque);
    if (source->position >= source->size) return AVERROR_EOF;
    const std::size_t n = std::min<std::size_t>(std::size_t(capacity), source->size - source->position);
    std::memcpy(buffer, source->data + source->position, n);
    source->position += n;
    return int(n);
}

int64_t MemorySource::seek(void* opaque, int64_t offset, int whence) {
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

}  // namespace norv::engine::ffmpeg
