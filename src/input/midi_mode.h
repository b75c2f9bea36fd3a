#pragma once
// The two performance modes, switched by `midiModeTrigger` and
// `midiModeSampler`. Switching stops no voice and clears no held flag.
namespace norv {

// Trigger mode: each key plays its own slice; the keyboard is rebuilt.
void selectTriggerMode();
// Sampler mode: the keys play the editing slice at their pitches; the
// on-screen keyboard is dimmed and takes no clicks.
void selectSamplerMode();

}  // namespace norv
