#pragma once
// The sequencer's Export: one bar of the current scene as a mono WAV file,
// offered in a save dialog.
#include <QString>

namespace norv {

// Reads the bar from the record at once and renders it on a worker thread,
// leaving the live output and the window running; back on this thread the
// effect chain as it then stands runs over the whole bar, which is encoded
// and offered under loopExportName of the sample name then shown. Returns at
// once. Several exports may run together, each saving its own file. Without
// a sample or slices it only shows "No slices or sequencer pattern to
// export"; a failure to render, process or encode shows "Error exporting
// sequencer loop" and saves nothing.
void exportSequencerLoop();

// "<base>_sequencer_loop.wav", the base being the shown sample name up to its
// first "." (all of it when it has none).
QString loopExportName(const QString& shownName);

}  // namespace norv
