// The decoder's entry point on arbitrary bytes: each input decodes to a
// buffer or is refused with a DecodeError; nothing crashes, leaks, hangs or
// reads out of bounds.
#include "audio/engine/decoding/decoder.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    norv::engine::DecodeLimits limits;
    limits.maxDecodedBytes = std::size_t(8) << 20;  // keeps each input quick; the limit itself is exercised
    try {
        norv::engine::DecodeReport report;
        const auto buffer = norv::engine::decodeAudio(data, size, 48000, &report, limits);
        if (!buffer || buffer->length() == 0 || buffer->numberOfChannels() == 0) __builtin_trap();
        if (report.partial == report.reason.empty()) __builtin_trap();
        // Every sample is read, so a bad buffer shows under the sanitizers.
        float sum = 0;
        for (std::size_t c = 0; c < buffer->numberOfChannels(); ++c)
            for (std::size_t i = 0; i < buffer->length(); ++i) sum += buffer->getChannelData(c)[i];
        volatile float keep = sum;
        (void)keep;
    } catch (const norv::engine::DecodeError&) {
    }
    return 0;
}
