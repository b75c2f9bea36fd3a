/*
 * Runs a private PulseAudio main loop on the calling thread, so the caller's callbacks run there
 * too and need no locking. The context connects, the question is asked once, and everything is
 * torn down before returning.
 */
#include "audio/engine/device/pulse_query.h"

#include <pulse/context.h>
#include <pulse/mainloop.h>
#include <pulse/operation.h>

namespace norv::engine {

bool askPulseServer(std::chrono::milliseconds limit, const std::function<pa_operation*(pa_context*)>& ask,
                    const std::function<bool()>& answered) {
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + limit;
    pa_mainloop* loop = pa_mainloop_new();
    if (!loop) return false;
    pa_context* context = pa_context_new(pa_mainloop_get_api(loop), "Norv");
    pa_operation* asked = nullptr;
    // Autospawn is off, so asking never starts a server.
    bool failed = !context || pa_context_connect(context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0;
    while (!failed && !answered() && Clock::now() < deadline) {
        const auto left = std::chrono::duration_cast<std::chrono::microseconds>(deadline - Clock::now());
        if (pa_mainloop_prepare(loop, static_cast<int>(left.count())) < 0 || pa_mainloop_poll(loop) < 0 ||
            pa_mainloop_dispatch(loop) < 0) {
            failed = true;
            break;
        }
        const pa_context_state_t state = pa_context_get_state(context);
        if (!PA_CONTEXT_IS_GOOD(state)) failed = true;
        // The ready state lasts over many passes; asked keeps the question from being sent again.
        if (state == PA_CONTEXT_READY && !asked) {
            asked = ask(context);
            if (!asked) failed = true;
        }
    }
    if (asked) {
        // Cancelling keeps a late reply from reaching the caller's data after the return.
        pa_operation_cancel(asked);
        pa_operation_unref(asked);
    }
    if (context) {
        pa_context_disconnect(context);
        pa_context_unref(context);
    }
    // The context uses this loop's API, so the loop goes last.
    pa_mainloop_free(loop);
    return !failed && answered();
}

}  // namespace norv::engine
