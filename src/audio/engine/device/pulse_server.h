#pragma once
// Which server speaks the PulseAudio protocol here: PulseAudio itself, or
// PipeWire's pulse server (which names itself "PulseAudio (on PipeWire x.y)").
#include <chrono>
#include <optional>
#include <string>

namespace norv::engine {

// "PipeWire" or "PulseAudio"; none when no server answers within `limit`.
// Waits for the server: call it off the user-interface thread.
std::optional<std::string> pulseServerKind(std::chrono::milliseconds limit);

// "PipeWire" for a server name that says it runs on PipeWire, else "PulseAudio".
std::string pulseServerKindOf(const std::string& serverName);

}  // namespace norv::engine
