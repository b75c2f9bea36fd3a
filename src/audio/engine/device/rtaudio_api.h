#pragma once
// What the RtAudio streams of the engine share: the API constants, whether an
// API was built in, and the quieting of ALSA's own console messages.
#include <rtaudio/RtAudio.h>

#include <string>

#include "audio/engine/device/rtaudio_device.h"

namespace norv::engine {

RtAudio::Api toRtApi(DeviceApi api);
bool apiCompiledIn(DeviceApi api);

// ALSA prints its own complaints (no sound card, ...) at every attempt to open
// a device; the engine logs why a device did not open instead, once.
void quietAlsaMessages();

// Logs stream errors RtAudio reports through its error callback.
void logRtAudioError(RtAudioError::Type type, const std::string& text);

}  // namespace norv::engine
