/*
 * Tells PipeWire's pulse server from PulseAudio itself by the name the server reports.
 */
#include "audio/engine/device/pulse_server.h"

#include <pulse/introspect.h>

#include "audio/engine/device/pulse_query.h"

namespace norv::engine {

namespace {

// A reply without a name still fills the optional, which is what ends the wait.
void onServerInfo(pa_context*, const pa_server_info* info, void* data) {
    *static_cast<std::optional<std::string>*>(data) = info && info->server_name ? info->server_name : "";
}

}  // namespace

std::string pulseServerKindOf(const std::string& serverName) {
    // PipeWire's server name mentions PulseAudio as well, so only the word PipeWire can decide.
    return serverName.find("PipeWire") != std::string::npos ? "PipeWire" : "PulseAudio";
}

std::optional<std::string> pulseServerKind(std::chrono::milliseconds limit) {
    std::optional<std::string> serverName;
    if (!askPulseServer(
            limit, [&](pa_context* context) { return pa_context_get_server_info(context, onServerInfo, &serverName); },
            [&] { return serverName.has_value(); }))
        return std::nullopt;
    return pulseServerKindOf(*serverName);
}

}  // namespace norv::engine
