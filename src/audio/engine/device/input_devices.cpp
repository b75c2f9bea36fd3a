/*
 * Lists capture devices, asking JACK and PulseAudio through functions of their own and any other
 * sound system through RtAudio. With RtAudio the device name serves as both id and label. An
 * exception on that path ends here and becomes the listing's error text.
 */
#include "audio/engine/device/input_devices.h"

#include <rtaudio/RtAudio.h>

#include <stdexcept>

#include "audio/engine/device/jack_input_stream.h"
#include "audio/engine/device/pulse_inputs.h"
#include "audio/engine/device/rtaudio_api.h"

namespace norv::engine {

namespace {

constexpr std::chrono::milliseconds kPulseListLimit{2000};

}  // namespace

InputListing listInputDevices(DeviceApi api, const std::string& ownClient) {
    if (api == DeviceApi::Jack) return listJackInputs(ownClient);
    if (api == DeviceApi::PulseAudio) return listPulseInputs(kPulseListLimit);
    InputListing listing;
    try {
        if (!apiCompiledIn(api)) throw std::runtime_error(std::string(apiName(api)) + " support is not available");
        quietAlsaMessages();
        RtAudio rt(toRtApi(api));
        rt.showWarnings(false);
        const unsigned count = rt.getDeviceCount();
        for (unsigned i = 0; i < count; ++i) {
            const RtAudio::DeviceInfo info = rt.getDeviceInfo(i);
            // A device that could not be probed has no usable channel counts, and one that only
            // plays has zero inputs.
            if (!info.probed || info.inputChannels == 0) continue;
            listing.devices.push_back({info.name, info.name});
        }
    } catch (const std::exception& e) {
        // Drops the devices found before the failure, so an error never comes with half a list.
        listing.devices.clear();
        listing.error = e.what();
    }
    return listing;
}

}  // namespace norv::engine
