#pragma once
// Slices of the sample as mono WAV files: the slice's frames of the first
// channel, scaled by 0.8 and run through the effect chain as it stands, each
// file offered in its own save dialog. The slice's own pitch, volume, pan,
// fades and mode play no part.
#include <QString>

#include <span>
#include <vector>

#include "model/state.h"

namespace norv {

namespace engine {
class AudioBuffer;
}

constexpr double kSliceExportGain = 0.8;
constexpr int kSliceExportIntervalMs = 300;

// "<base>_slice_<index>.wav", the base being the shown sample name up to its
// first "." (all of it when it has none).
QString sliceExportName(const QString& shownName, int sliceIdx);

// The frames from floor(start * rate) up to ceil(end * rate) of channel 0,
// times 0.8, before the effect chain; frames past the sample's end are 0.
std::vector<double> sliceExportSamples(const engine::AudioBuffer& sample, double start, double end);

// Computes the file of slice sliceIdx and asks where to save it, under the
// name formed from the sample's shown name. Returns once the save is
// requested. Nothing without a sample or a slice at sliceIdx.
void exportSlice(int sliceIdx);

// Every slice, one save request every 300 ms in list order, each computed
// from the record as it stands when its turn comes; positions that no longer
// hold a slice by then are skipped. "No slices to export" without a sample
// or slices.
void exportAllSlices();

}  // namespace norv
