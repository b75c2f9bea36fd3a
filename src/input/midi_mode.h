#pragma once
// The two performance modes. Switching stops no voice and clears no held
// flag; the keyboard and the mode buttons follow the announcement.
namespace norv {

// Trigger mode: each key plays its own slice; the keyboard is rebuilt.
void selectTriggerMode();
// Sampler mode: the keys play the editing slice at their pitches; the
// on-screen keyboard is dimmed and takes no clicks.
void selectSamplerMode();

}  // namespace norv
