// main() for GoogleTest programs that need a QApplication (widgets, timers,
// the event loop). The platform defaults to offscreen.
#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
#ifdef NORV_UNIT_TEST
    // Unit and widget tests never reach the JACK test server: the app's output
    // then falls back to the silent device, so no test waits on a real server.
    qputenv("JACK_DEFAULT_SERVER", "norv-unit-tests-no-server");
    qputenv("JACK_NO_START_SERVER", "1");
#endif
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
