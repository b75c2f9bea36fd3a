#include "io/slice_export.h"

#include <stdexcept>

#include "audio/engine/audio_buffer.h"
#include "effects/dsp/effect_chain.h"
#include "effects/dsp/slice_frames.h"
#include "io/file_service.h"
#include "io/log.h"
#include "io/wav_encoder.h"

namespace norv {

QString sliceExportName(const QString& shownName, int sliceIdx) {
    const qsizetype dot = shownName.indexOf('.');
    const QString base = dot < 0 ? shownName : shownName.left(dot);
    return base + "_slice_" + QString::number(sliceIdx) + ".wav";
}

std::vector<double> sliceExportSamples(const engine::AudioBuffer& sample, double start, double end) {
    const std::optional<FrameRange> range = sliceFramesOf(start, end, sample);
    if (!range) return {};
    std::vector<double> samples(static_cast<std::size_t>(range->length()));
    readChannelFrames(sample, 0, *range, samples);
    for (double& x : samples) x *= kSliceExportGain;
    return samples;
}

std::optional<FolderFile> sliceWavFile(int sliceIdx) {
    if (!state.audioBuffer) return std::nullopt;
    const SliceRef slice = sliceAt(state, sliceIdx);
    if (!slice) return std::nullopt;
    const engine::AudioBuffer& sample = *state.audioBuffer;
    std::vector<double> samples = applyEffects(sliceExportSamples(sample, slice->start, slice->end));
    try {
        return FolderFile{sliceExportName(QString::fromStdString(state.sampleName), sliceIdx),
                          encodeWavFile(samples, static_cast<std::uint32_t>(sample.sampleRate()))};
    } catch (const std::length_error& e) {
        logError("Export error:", e.what());
        alert(kTooLongForWav);
        return std::nullopt;
    }
}

void exportSlice(int sliceIdx) {
    if (std::optional<FolderFile> file = sliceWavFile(sliceIdx)) downloadWAV(std::move(file->bytes), file->name);
}

void exportAllSlices() {
    if (!state.audioBuffer || state.slices.empty()) {
        alert("No slices to export");
        return;
    }
    // Each file is made from the record as it stands once the folder is chosen.
    saveFilesToFolder(kExportFolderTitle, static_cast<int>(state.slices.size()), sliceWavFile);
}

}  // namespace norv
