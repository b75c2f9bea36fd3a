#pragma once
// Slices of the sample as mono WAV files: the slice's frames of the first
// channel (last to first for a reversed slice), scaled by 0.8 and run through
// the effect chain as it stands; one
// slice through its own save dialog, or all of them into one chosen folder.
// The slice's own pitch, volume, pan, fades and mode play no part. What is
// exported is read at the click; the files are computed and written off the
// window's thread.
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "io/file_service.h"
#include "model/state.h"

namespace norv {

namespace engine {
class AudioBuffer;
}

constexpr double kSliceExportGain = 0.8;
inline const QString kExportFolderTitle = "Export slices to folder";
inline const QString kTooLongForWav = "This audio is too long for a WAV file.";

// "<base>_slice_<index>.wav", the base being the shown sample name up to its
// first "." (all of it when it has none).
QString sliceExportName(const QString& shownName, int sliceIdx);

// The frames from floor(start * rate) up to ceil(end * rate) of channel 0
// (the last first when `reverse`), times 0.8, before the effect chain; frames
// past the sample's end are 0, and there are never more of them than the
// sample holds (sliceFramesOf).
std::vector<double> sliceExportSamples(const engine::AudioBuffer& sample, double start, double end,
                                       bool reverse = false);

// What an export reads of one slice.
struct ExportedSlice {
    SliceBounds edges;
    bool reverse = false;
};

// What an export reads of the record, taken at the click: the sample, the
// shown name, every slice's edges and direction, and the effects.
struct SliceExportSource {
    std::shared_ptr<const engine::AudioBuffer> sample;
    QString shownName;
    std::vector<ExportedSlice> slices;
    Effects effects;

    // None without a sample.
    static std::optional<SliceExportSource> ofRecord(const State& s);
    QStringList fileNames() const;
    // The WAV file of slice i; any thread. Throws std::length_error with
    // kTooLongForWav when it is too long for a WAV file.
    FolderFile file(int i) const;
};

// Asks where to save slice sliceIdx, then computes and writes its file.
// Nothing without a sample or a slice there.
void exportSlice(int sliceIdx);

// Asks once for a folder and writes every slice there, in list order, under
// the names exportSlice suggests, one file per step. "No slices to export"
// without a sample or slices.
void exportAllSlices();

}  // namespace norv
