/*
 * Translates the engine's DeviceApi values into RtAudio's constants and into display names, and
 * routes library diagnostics: ALSA's console messages are swallowed, while RtAudio's stream errors
 * go to the engine log.
 */
#include "audio/engine/device/rtaudio_api.h"

#include <alsa/asoundlib.h>

#include <algorithm>
#include <mutex>
#include <vector>

#include "audio/engine/engine_log.h"

namespace norv::engine {

namespace {

void ignoreAlsaMessage(const char*, int, const char*, int, const char*, ...) {}

}  // namespace

RtAudio::Api toRtApi(DeviceApi api) {
    switch (api) {
    case DeviceApi::Jack: return RtAudio::UNIX_JACK;
    case DeviceApi::PulseAudio: return RtAudio::LINUX_PULSE;
    case DeviceApi::Alsa: return RtAudio::LINUX_ALSA;
    }
    return RtAudio::UNSPECIFIED;
}

const char* apiName(DeviceApi api) {
    switch (api) {
    case DeviceApi::Jack: return "JACK";
    case DeviceApi::PulseAudio: return "PulseAudio";
    case DeviceApi::Alsa: return "ALSA";
    }
    return "?";
}

// Compares against apiName(), so the two directions cannot disagree; the match is exact, so "alsa"
// gives none.
std::optional<DeviceApi> apiNamed(const std::string& name) {
    for (DeviceApi api : {DeviceApi::Jack, DeviceApi::PulseAudio, DeviceApi::Alsa})
        if (name == apiName(api)) return api;
    return std::nullopt;
}

bool apiCompiledIn(DeviceApi api) {
    std::vector<RtAudio::Api> compiled;
    RtAudio::getCompiledApi(compiled);
    return std::find(compiled.begin(), compiled.end(), toRtApi(api)) != compiled.end();
}

void quietAlsaMessages() {
    static std::once_flag quiet;
    // ALSA keeps one such handler for the whole process, so messages caused by other code in it go
    // quiet too.
    std::call_once(quiet, [] { snd_lib_error_set_handler(&ignoreAlsaMessage); });
}

void logRtAudioError(RtAudioError::Type type, const std::string& text) {
    // RtAudio's warnings are non-critical and are dropped here; the remaining types are logged.
    if (type == RtAudioError::WARNING || type == RtAudioError::DEBUG_WARNING) return;
    log("audio device error: " + text);
}

}  // namespace norv::engine
