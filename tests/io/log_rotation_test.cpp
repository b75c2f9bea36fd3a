// The diagnostic log stays bounded, and the audio engine's messages reach it.
#include "io/log.h"

#include "audio/engine/engine_log.h"

#include <QFile>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <string>

using namespace norv;

namespace {

// Each test starts with neither log file present, so the sizes and endings it reads come from its
// own messages.
class DiagnosticLogFile : public ::testing::Test {
protected:
    void SetUp() override {
        // Switched on before either path is asked for, so that a path taken from QStandardPaths
        // lies in the test locations and the removals below spare the user's own log.
        QStandardPaths::setTestModeEnabled(true);
        QFile::remove(path());
        QFile::remove(previousPath());
    }
    void TearDown() override {
        // Handlers outlive a test: an empty one keeps later engine messages out of the log.
        engine::setLogHandler({});
        QStandardPaths::setTestModeEnabled(false);
    }

    static QString path() { return QString::fromStdString(logFilePath()); }
    static QString previousPath() { return path() + ".1"; }
    // A file that cannot be opened reads as empty, which fails the checks on its ending.
    static QByteArray contents(const QString& file) {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

TEST_F(DiagnosticLogFile, AFullLogBecomesThePreviousOneAndBothStayBounded) {
    const std::string detail(10000, 'x');
    ::testing::internal::CaptureStderr();
    // About three times the rotation size in all.
    for (int i = 0; i < 3 * kLogRotateBytes / 10000; ++i) logError("Load error:", std::to_string(i) + " " + detail);
    logError("Load error:", "last");
    ::testing::internal::GetCapturedStderr();

    const QByteArray current = contents(path());
    const QByteArray previous = contents(previousPath());
    // A file may pass the limit by one line: 10000 bytes of detail, and 100 for what stands before
    // it.
    EXPECT_LE(current.size(), kLogRotateBytes + 10100);
    EXPECT_GE(previous.size(), kLogRotateBytes);
    EXPECT_LE(previous.size(), kLogRotateBytes + 10100);
    EXPECT_TRUE(current.endsWith("Load error: last\n"));
    // Lines are never split between the two files.
    EXPECT_TRUE(previous.endsWith(QByteArray(detail.c_str()) + "\n"));
    EXPECT_TRUE(current.contains(" Load error: "));
}

TEST_F(DiagnosticLogFile, EngineMessagesAreLogged) {
    routeEngineLogToDiagnosticLog();
    ::testing::internal::CaptureStderr();
    engine::log("audio output lost (JACK \"system\"); continuing on the silent device");
    const std::string err = ::testing::internal::GetCapturedStderr();
    const QByteArray line = "Audio engine: audio output lost (JACK \"system\"); continuing on the silent device\n";
    EXPECT_EQ(err, line.toStdString());
    EXPECT_TRUE(contents(path()).endsWith(line));
}

}  // namespace
