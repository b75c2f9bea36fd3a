#pragma once
// The diagnostic log: failures the user does not see, each line starting with
// a fixed prefix ("Audio decode error:", "Load error:", "Global error:").
// Lines go to standard error and to norv.log in the user's application-data
// folder. Never log file contents.
#include <string>

namespace norv {

void logError(const std::string& prefix, const std::string& detail);
void logInfo(const std::string& message);

// Where the log file lives (norv.log in the application-data folder).
std::string logFilePath();

}  // namespace norv
