/*
 * Adds eight decaying hits into a silent buffer and encodes it as WAV; the fixed noise seed gives
 * the same samples on every call.
 */
#include "support/hits_wav.h"

#include <cmath>
#include <vector>

#include "io/wav_encoder.h"

namespace norv::test {

ByteBuffer hitsWav() {
    const int rate = kHitsRate;
    std::vector<float> x(static_cast<std::size_t>(kHitsSeconds * rate), 0.0f);
    unsigned noise = 1;
    for (int hit = 0; hit < 8; ++hit) {
        // Hits come every 24000 frames, the first 2400 in: 2400, 26400, 50400.
        const int first = hit * rate / 2 + rate / 20;
        const double level = hit % 2 ? 0.45 : 0.9;
        for (int i = 0; i < rate / 3 && first + i < static_cast<int>(x.size()); ++i) {
            // Unsigned overflow wraps, as this generator needs.
            noise = noise * 1103515245u + 12345u;
            const double white = static_cast<double>(noise >> 8 & 0xffff) / 32768.0 - 1.0;
            const double decay = std::exp(-i / (rate * 0.06));
            x[first + i] += static_cast<float>(level * decay * (0.6 * white + 0.4 * std::sin(i * 0.02)));
        }
    }
    return encodeWavFile(x, rate);
}

}  // namespace norv::test
