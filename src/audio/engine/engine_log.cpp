/*
 * Passes messages to the installed handler, or to stderr without one. The mutex stays held during
 * the handler's call, so a handler must not call log() or setLogHandler() itself.
 */
#include "audio/engine/engine_log.h"

#include <cstdio>
#include <mutex>

namespace norv::engine {
namespace {
std::mutex handlerMutex;
LogHandler& handlerSlot() {
    static LogHandler handler;
    return handler;
}
}  // namespace

void setLogHandler(LogHandler handler) {
    std::lock_guard lock(handlerMutex);
    handlerSlot() = std::move(handler);
}

void log(const std::string& message) {
    std::lock_guard lock(handlerMutex);
    if (handlerSlot()) {
        handlerSlot()(message);
    } else {
        std::fprintf(stderr, "[norv engine] %s\n", message.c_str());
    }
}

}  // namespace norv::engine
