#pragma once
// A loaded project taking its place in the record, whole or not at all.
#include "io/project_archive_format.h"
#include "model/state.h"

namespace norv {

// The sample and its name and cache, the slices (without `expanded`), the
// current scene's pattern and tempo, the swing, the effects when the
// document has them, and the multi-tempo slots (none when it has none) are
// replaced; so are the current scene, the eight scenes
// and the master volume when the document holds them. Everything else stays:
// without them the other scenes, the current scene's mute, solo and step
// count and the master volume; always the selection, and every voice and
// running transport (a running sequencer past the new step count goes on
// from step 0). Everything that can fail is done before the first field
// changes, so a failure leaves `s` untouched.
void adoptLoadedProject(State& s, LoadedProject loaded);

}  // namespace norv
