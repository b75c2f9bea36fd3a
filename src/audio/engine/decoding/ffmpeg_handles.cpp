/*
 * Gives FFmpeg's error codes as text and lets its custom I/O read from a DecoderInput. Both
 * callbacks share the cursor's position: a seek only moves it, and the next read starts there and
 * advances it by the bytes delivered.
 */
#include "audio/engine/decoding/ffmpeg_handles.h"

#include <algorithm>

namespace norv::engine::ffmpeg {

std::string errorText(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

int InputCursor::read(void* opaque, uint8_t* buffer, int capacity) {
    auto* cursor = static_cast<InputCursor*>(opaque);
    const std::int64_t n = cursor->input.read(cursor->position, buffer, std::size_t(std::max(capacity, 0)));
    // This code only stops FFmpeg; the reason stays in the input's failure(), which the decoding
    // run checks afterwards.
    if (n < 0) return AVERROR_EXIT;
    if (n == 0) return AVERROR_EOF;
    cursor->position += std::uint64_t(n);
    return int(n);
}

int64_t InputCursor::seek(void* opaque, int64_t offset, int whence) {
    auto* cursor = static_cast<InputCursor*>(opaque);
    whence &= ~AVSEEK_FORCE;
    const auto size = int64_t(cursor->input.size());
    // A size query answers without moving the position.
    if (whence == AVSEEK_SIZE) return size;
    int64_t base = 0;
    if (whence == SEEK_CUR) base = int64_t(cursor->position);
    else if (whence == SEEK_END) base = size;
    else if (whence != SEEK_SET) return AVERROR(EINVAL);
    const int64_t target = base + offset;
    if (target < 0) return AVERROR(EINVAL);
    cursor->position = std::uint64_t(target);
    return target;
}

}  // namespace norv::engine::ffmpeg
