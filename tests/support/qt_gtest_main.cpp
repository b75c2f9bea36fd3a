// main() for GoogleTest programs that need a QApplication (widgets, timers,
// the event loop). The platform defaults to offscreen.
#include <QApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
#ifdef NORV_UNIT_TEST
    // Unit and widget tests never reach the JACK test server: the app's output
    // then falls back to the silent device, so no test waits on a real server.
    qputenv("JACK_DEFAULT_SERVER", "norv-unit-tests-no-server");
    qputenv("JACK_NO_START_SERVER", "1");
#endif
    int result = 0;
    {
        // A home of its own for each test process: CTest runs tests side by
        // side, and settings written by one (in Qt's test location under the
        // home folder) must not show up in another.
        QTemporaryDir home;
        if (home.isValid()) qputenv("HOME", home.path().toLocal8Bit());
        QApplication app(argc, argv);
        ::testing::InitGoogleTest(&argc, argv);
        result = RUN_ALL_TESTS();
    }
    // As the program does: leave without the libraries' exit-time clean-up,
    // which can hang after a test has stopped a JACK server under a client.
    std::fflush(nullptr);
    std::_Exit(result);
}
