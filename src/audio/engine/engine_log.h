#pragma once
// The engine's diagnostic messages (device choice, device loss). They go to
// stderr unless the application installs its own handler.
#include <functional>
#include <string>

namespace norv::engine {

using LogHandler = std::function<void(const std::string& message)>;

// Replaces the handler; an empty handler restores the stderr default.
void setLogHandler(LogHandler handler);
void log(const std::string& message);

}  // namespace norv::engine
