#pragma once
// The measures of long slices' effect chains taken ahead, off the window's
// thread, once a burst of edits to the slices, the sample or the effects is
// over, so that a press on such a slice does not wait for a pass over all of
// it (see measureSliceAhead). A newer edit supersedes the work under way.
// Everything here is called on the window's thread.
class QObject;

namespace norv {

// Takes the measures after each burst of those edits while `owner` lives.
void measureEffectsAheadAfterEdits(QObject* owner);

// Begins taking the measures of the current slices and effects now, dropping
// what an earlier call has not yet done.
void measureEffectsAhead();

// Whether measures begun here are not yet all taken (or dropped).
bool effectsMeasuresUnderWay();

}  // namespace norv
