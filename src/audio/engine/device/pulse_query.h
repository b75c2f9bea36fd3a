#pragma once
// One question to the PulseAudio-protocol server (PulseAudio or PipeWire's
// pulse server), asked on a main loop of its own and waited for.
#include <chrono>
#include <functional>

struct pa_context;
struct pa_operation;

namespace norv::engine {

// Connects, calls `ask` once the context is ready and runs the loop until
// `answered` says the reply is in; false when the server could not be reached
// or did not answer within `limit`. Waits: call it off the user-interface thread.
bool askPulseServer(std::chrono::milliseconds limit, const std::function<pa_operation*(pa_context*)>& ask,
                    const std::function<bool()>& answered);

}  // namespace norv::engine
