#pragma once
// The sources of the PulseAudio-protocol server that a recording can take:
// its microphones, virtual sources and the monitors of its sinks.
#include <chrono>

#include "audio/engine/device/input_devices.h"

namespace norv::engine {

// Each source by its name (id) and description (label), in the server's
// order. Waits for the server: call it off the user-interface thread.
InputListing listPulseInputs(std::chrono::milliseconds limit);

}  // namespace norv::engine
