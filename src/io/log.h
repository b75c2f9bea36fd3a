#pragma once
// The diagnostic log: failures the user does not see, each line starting with
// a fixed prefix ("Audio decode error:", "Load error:", "Global error:").
// Lines go to standard error and to norv.log in the user's application-data
// folder. The file stays small: once it reaches kLogRotateBytes it becomes
// norv.log.1 (replacing the one before) and a new norv.log begins. Never log
// file contents.
#include <cstdint>
#include <string>

namespace norv {

inline constexpr std::int64_t kLogRotateBytes = 2 * 1024 * 1024;

void logError(const std::string& prefix, const std::string& detail);
void logInfo(const std::string& message);

// Where the log file lives (norv.log in the application-data folder).
std::string logFilePath();

// Sends the audio engine's messages (the device chosen, lost and back, stream
// errors) to this log, each line starting "Audio engine:". Call once at start,
// before the output context is made.
void routeEngineLogToDiagnosticLog();

}  // namespace norv
