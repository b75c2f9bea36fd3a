/*
 * Registers the names that Qt builds default settings and data locations from, and wraps event
 * delivery in a catch that can be switched on.
 */
#include "app/application.h"

#include "io/log.h"

#include <exception>

namespace norv {

Application::Application(int& argc, char** argv) : QApplication(argc, argv) {
    setOrganizationName("Norv");
    setApplicationName("Norv");
    setApplicationVersion(NORV_VERSION);
}

bool Application::notify(QObject* receiver, QEvent* event) {
    if (!lastResortInstalled_) return QApplication::notify(receiver, event);
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
        logError("Global error:", e.what());
    } catch (...) {
        logError("Global error:", "unknown exception");
    }
    // A handler that threw counts as not having handled the event.
    return false;
}

}  // namespace norv
