/*
 * Turns slices into WAV files in two stages. A click first copies what is needed from the global
 * state into a SliceExportSource, which then computes each file without going back to that state.
 * For each file the frames are read, scaled, run through the effect chain and encoded, in that
 * order. The single export writes its file itself, while the export of all hands the file service
 * a callback that yields one file per index.
 */
#include "io/slice_export.h"

#include <stdexcept>

#include "audio/engine/audio_buffer.h"
#include "audio/effects/effect_chain.h"
#include "audio/effects/slice_frames.h"
#include "io/export_name.h"
#include "io/file_service.h"
#include "io/log.h"
#include "io/wav_encoder.h"

namespace norv {
namespace {

const WorkDescription kExportWork{WorkKind::SliceExport, "Exporting slices", true};
const WorkDescription kExportOneWork{WorkKind::FileSave, "Exporting slice", true};

}  // namespace

// The index counts from 0 and the extension goes with the rest after the first dot: "kick.v2.wav"
// and 0 give "kick_slice_0.wav", if the base is cut as the header says.
QString sliceExportName(const QString& shownName, int sliceIdx) {
    return exportBaseName(shownName) + "_slice_" + QString::number(sliceIdx) + ".wav";
}

std::vector<double> sliceExportSamples(const engine::AudioBuffer& sample, double start, double end, bool reverse) {
    const std::optional<FrameRange> range = sliceFramesOf(start, end, sample);
    if (!range) return {};
    std::vector<double> samples(static_cast<std::size_t>(range->length()));
    readSliceFrames(sample, 0, *range, reverse, samples);
    for (double& x : samples) x *= kSliceExportGain;
    return samples;
}

// Edges and direction are copied by value, so later edits to a slice do not reach a running
// export; the sample itself is shared, not copied.
std::optional<SliceExportSource> SliceExportSource::ofRecord(const State& s) {
    if (!s.audioBuffer) return std::nullopt;
    SliceExportSource source{s.audioBuffer, QString::fromStdString(s.sampleName), {}, s.effects};
    for (const SliceRef& slice : s.slices) source.slices.push_back({{slice->start, slice->end}, slice->reverse});
    return source;
}

QStringList SliceExportSource::fileNames() const {
    QStringList names;
    for (int i = 0; i < static_cast<int>(slices.size()); ++i) names << sliceExportName(shownName, i);
    return names;
}

FolderFile SliceExportSource::file(int i) const {
    const ExportedSlice& slice = slices.at(static_cast<std::size_t>(i));
    std::vector<double> samples = sliceExportSamples(*sample, slice.edges.start, slice.edges.end, slice.reverse);
    // The effects see the samples after the 0.8 gain, so the order matters to any effect that
    // depends on level.
    runEffectChain(samples, effects, sample->sampleRate());
    try {
        return {sliceExportName(shownName, i), encodeWavFile(samples, static_cast<std::uint32_t>(sample->sampleRate()))};
    } catch (const std::length_error& e) {
        // The encoder's text with the exact frame count goes to the log only; the exception is
        // thrown again with wording fit for the user.
        logError("Export error:", e.what());
        throw std::length_error(kTooLongForWav.toStdString());
    }
}

void exportSlice(int sliceIdx) {
    std::optional<SliceExportSource> source = SliceExportSource::ofRecord(state);
    if (!source || sliceIdx < 0 || sliceIdx >= static_cast<int>(source->slices.size())) return;
    // Taken before the source is moved into the callback below.
    const QString name = sliceExportName(source->shownName, sliceIdx);
    saveFileWith(name, {wavAudioFilter}, kExportOneWork,
                 [source = std::move(*source), sliceIdx](const QString& path, WorkProgress& progress) {
                     return writeWholeFile(path, source.file(sliceIdx).bytes, &progress);
                 });
}

void exportAllSlices() {
    std::optional<SliceExportSource> source = SliceExportSource::ofRecord(state);
    if (!source || source->slices.empty()) {
        alert("No slices to export");
        return;
    }
    // Shared, so copies of the callback do not copy the slice list.
    auto shared = std::make_shared<const SliceExportSource>(std::move(*source));
    saveFilesToFolder(kExportFolderTitle, shared->fileNames(),
                      [shared](int i) -> std::optional<FolderFile> { return shared->file(i); }, kExportWork);
}

}  // namespace norv
