#include "audio/engine/device/pulse_server.h"

#include <pulse/context.h>
#include <pulse/introspect.h>
#include <pulse/mainloop.h>

namespace norv::engine {

namespace {

struct Query {
    bool failed = false;
    std::optional<std::string> serverName;
};

void onServerInfo(pa_context*, const pa_server_info* info, void* data) {
    auto* query = static_cast<Query*>(data);
    query->serverName = info && info->server_name ? info->server_name : "";
}

}  // namespace

std::string pulseServerKindOf(const std::string& serverName) {
    return serverName.find("PipeWire") != std::string::npos ? "PipeWire" : "PulseAudio";
}

std::optional<std::string> pulseServerKind(std::chrono::milliseconds limit) {
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + limit;
    pa_mainloop* loop = pa_mainloop_new();
    if (!loop) return std::nullopt;
    pa_context* context = pa_context_new(pa_mainloop_get_api(loop), "Norv");
    Query query;
    pa_operation* asked = nullptr;
    if (!context || pa_context_connect(context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) query.failed = true;
    while (!query.failed && !query.serverName && Clock::now() < deadline) {
        const auto left = std::chrono::duration_cast<std::chrono::microseconds>(deadline - Clock::now());
        if (pa_mainloop_prepare(loop, static_cast<int>(left.count())) < 0 || pa_mainloop_poll(loop) < 0 ||
            pa_mainloop_dispatch(loop) < 0) {
            query.failed = true;
            break;
        }
        const pa_context_state_t state = pa_context_get_state(context);
        if (!PA_CONTEXT_IS_GOOD(state)) query.failed = true;
        if (state == PA_CONTEXT_READY && !asked) {
            asked = pa_context_get_server_info(context, onServerInfo, &query);
            if (!asked) query.failed = true;
        }
    }
    if (asked) {
        pa_operation_cancel(asked);
        pa_operation_unref(asked);
    }
    if (context) {
        pa_context_disconnect(context);
        pa_context_unref(context);
    }
    pa_mainloop_free(loop);
    if (!query.serverName) return std::nullopt;
    return pulseServerKindOf(*query.serverName);
}

}  // namespace norv::engine
