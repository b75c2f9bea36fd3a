#include "io/slice_export.h"

#include <QCoreApplication>
#include <QTimer>

#include "audio/engine/audio_buffer.h"
#include "effects/dsp/effect_chain.h"
#include "effects/dsp/slice_frames.h"
#include "io/file_service.h"
#include "io/wav_encoder.h"

namespace norv {

QString sliceExportName(const QString& shownName, int sliceIdx) {
    const qsizetype dot = shownName.indexOf('.');
    const QString base = dot < 0 ? shownName : shownName.left(dot);
    return base + "_slice_" + QString::number(sliceIdx) + ".wav";
}

std::vector<double> sliceExportSamples(const engine::AudioBuffer& sample, double start, double end) {
    const std::optional<FrameRange> range = sliceFrameRange(start, end, sample.sampleRate());
    if (!range) return {};
    std::vector<double> samples(static_cast<std::size_t>(range->length()));
    readChannelFrames(sample, 0, *range, samples);
    for (double& x : samples) x *= kSliceExportGain;
    return samples;
}

void exportSlice(int sliceIdx) {
    if (!state.audioBuffer) return;
    const SliceRef slice = sliceAt(state, sliceIdx);
    if (!slice) return;
    const engine::AudioBuffer& sample = *state.audioBuffer;
    const QString shownName = QString::fromStdString(state.sampleName);
    std::vector<double> samples = applyEffects(sliceExportSamples(sample, slice->start, slice->end));
    downloadWAV(encodeWavFile(samples, static_cast<std::uint32_t>(sample.sampleRate())),
                sliceExportName(shownName, sliceIdx));
}

void exportAllSlices() {
    if (!state.audioBuffer || state.slices.empty()) {
        alert("No slices to export");
        return;
    }
    const int count = static_cast<int>(state.slices.size());
    for (int idx = 0; idx < count; ++idx) {
        // exportSlice skips a position that no longer holds a slice.
        QTimer::singleShot(idx * kSliceExportIntervalMs, Qt::PreciseTimer, QCoreApplication::instance(),
                           [idx] { exportSlice(idx); });
    }
}

}  // namespace norv
