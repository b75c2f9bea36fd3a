/*
 * Collects the server's sources through askPulseServer, with onSource adding one device per call
 * until the end marker completes the list.
 */
#include "audio/engine/device/pulse_inputs.h"

#include <pulse/introspect.h>

#include "audio/engine/device/pulse_query.h"

namespace norv::engine {

namespace {

struct Sources {
    std::vector<InputDevice> devices;
    bool complete = false;
};

void onSource(pa_context*, const pa_source_info* info, int last, void* data) {
    auto* sources = static_cast<Sources*>(data);
    // The closing call carries no source, so it is handled before info is looked at.
    if (last) {
        sources->complete = true;
        return;
    }
    if (!info) return;
    // The strings belong to the library and last only for this call, so they are copied.
    sources->devices.push_back({info->name, info->description ? info->description : ""});
}

}  // namespace

InputListing listPulseInputs(std::chrono::milliseconds limit) {
    Sources sources;
    InputListing listing;
    // A list cut short by the limit is dropped in favour of the error.
    if (askPulseServer(
            limit,
            [&](pa_context* context) { return pa_context_get_source_info_list(context, onSource, &sources); },
            [&] { return sources.complete; }))
        listing.devices = std::move(sources.devices);
    else
        listing.error = "the PulseAudio server did not list its sources";
    return listing;
}

}  // namespace norv::engine
