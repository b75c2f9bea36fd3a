/*
 * Turns the peaks of the output context into decibel readings and wakes a sleeping meter. Peaks
 * are either taken, which resets them, or only peeked at, so the check for sound does not cost the
 * meter its next reading. MeterBallistics has no link to the output: it works from the peaks and
 * times given to update.
 */
#include "audio/output_meter.h"

#include <QObject>
#include <QPointer>

#include <algorithm>
#include <cmath>

#include "audio/engine/base_audio_context.h"
#include "audio/output_stage.h"

namespace norv {
namespace {

engine::OutputPeaks& outputPeaks() { return initAudioContext().destination()->peaks(); }

const double kFloorLevel = std::pow(10.0, kMeterFloorDb / 20);

struct SoundingHandler {
    QPointer<QObject> owner;
    std::function<void()> run;
};
SoundingHandler& soundingHandler() {
    static SoundingHandler handler;
    return handler;
}

}  // namespace

void setOutputSoundingHandler(QObject* owner, std::function<void()> handler) {
    soundingHandler() = {owner, std::move(handler)};
}

void notifyIfOutputSounded() {
    const SoundingHandler& handler = soundingHandler();
    // The sound check comes last because it reaches initAudioContext, which would open the output.
    // It resets nothing, so the handler runs again at each delivery until the peaks are taken.
    if (handler.owner && handler.run && outputSoundedSinceTaken()) handler.run();
}

StereoPeaks takeOutputPeaks() {
    engine::OutputPeaks& peaks = outputPeaks();
    return {peaks.take(0), peaks.take(1)};
}

bool outputSoundedSinceTaken() {
    const engine::OutputPeaks& peaks = outputPeaks();
    return peaks.peek(0) > kFloorLevel || peaks.peek(1) > kFloorLevel;
}

double toDbfs(double level) { return level > kFloorLevel ? 20 * std::log10(level) : kMeterFloorDb; }

void MeterBallistics::update(const StereoPeaks& peaks, double now) {
    const double elapsed = started_ ? std::max(0.0, now - lastUpdate_) : 0;
    started_ = true;
    lastUpdate_ = now;
    for (int c = 0; c < 2; ++c) {
        Channel& ch = channels_[c];
        const double peak = toDbfs(peaks[c]);
        if (peaks[c] >= kClipLevel) clipped_ = true;
        // From 0 dB, half a second of silence lowers the bar to -12.
        ch.levelDb = std::max(peak, std::max(kMeterFloorDb, ch.levelDb - kMeterFallDbPerSecond * elapsed));
        if (peak >= ch.holdDb) {
            ch.holdDb = peak;
            ch.heldSince = now;
        } else if (now - ch.heldSince >= kPeakHoldSeconds) {
            // The bar is already updated here, so the hold cannot drop below the current peak.
            ch.holdDb = ch.levelDb;
            ch.heldSince = now;
        }
    }
}

double MeterBallistics::peakDb() const { return std::max(channels_[0].holdDb, channels_[1].holdDb); }

bool MeterBallistics::settled() const {
    return std::all_of(channels_.begin(), channels_.end(), [](const Channel& ch) {
        return ch.levelDb <= kMeterFloorDb && ch.holdDb <= kMeterFloorDb;
    });
}

}  // namespace norv
