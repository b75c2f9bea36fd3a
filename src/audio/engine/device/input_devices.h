#pragma once
// The sound system's audio inputs: what a recording can capture from.
#include <string>
#include <vector>

#include "audio/engine/device/rtaudio_device.h"

namespace norv::engine {

struct InputDevice {
    std::string id;     // stays the same while the device is there (its name)
    std::string label;  // may be empty
};

struct InputListing {
    std::vector<InputDevice> devices;  // in the sound system's order
    std::string error;                 // set when the sound system could not be asked
};

// Lists the inputs of `api`. On PulseAudio they are its sources (the sinks'
// monitors included); on JACK every client with audio output ports, but the
// program's own output client `ownClient`.
InputListing listInputDevices(DeviceApi api, const std::string& ownClient);

}  // namespace norv::engine
