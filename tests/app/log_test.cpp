/*
 * Checks the diagnostic log from both ends: what reaches standard error and what is added to the
 * file. The file is not emptied between tests, so a test notes its size first, logs, and then
 * reads only the bytes from that offset on. Test mode is on for the length of each test, which
 * keeps the paths in Qt's test location.
 */
#include "io/log.h"

#include <QFile>
#include <QRegularExpression>
#include <QStandardPaths>

#include <gtest/gtest.h>

using namespace norv;

namespace {

class DiagnosticLog : public ::testing::Test {
protected:
    void SetUp() override { QStandardPaths::setTestModeEnabled(true); }
    void TearDown() override { QStandardPaths::setTestModeEnabled(false); }

    // Bytes are returned undecoded, so a caller can check the encoding itself; a file that cannot
    // be opened gives an empty array.
    static QByteArray fileFrom(qint64 offset) {
        QFile f(QString::fromStdString(logFilePath()));
        if (!f.open(QIODevice::ReadOnly)) return {};
        f.seek(offset);
        return f.readAll();
    }
    static qint64 fileSize() { return QFile(QString::fromStdString(logFilePath())).size(); }
};

}  // namespace

TEST_F(DiagnosticLog, LivesInTheApplicationDataFolder) {
    const QString dir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    ASSERT_FALSE(dir.isEmpty());
    EXPECT_EQ(QString::fromStdString(logFilePath()), dir + "/norv.log");
}

TEST_F(DiagnosticLog, EachLineGoesToStandardErrorAndIsAppendedToTheFile) {
    const qint64 before = fileSize();
    ::testing::internal::CaptureStderr();
    logError("Load error:", "bad archive");
    // An empty detail must leave no space after the prefix, in either output.
    logError("Global error:", "");
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(err, "Load error: bad archive\nGlobal error:\n");

    // The final newline would otherwise yield an empty third entry.
    const QStringList lines = QString::fromUtf8(fileFrom(before)).split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 2) << lines.join("|").toStdString();
    // Each line: a local time stamp, then the prefix and the detail.
    const QRegularExpression stamped(R"(^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}\S* (.*)$)");
    QStringList bodies;
    for (const QString& line : lines) {
        const auto m = stamped.match(line);
        // Stops here on a mismatch, since the capture below would then be empty.
        ASSERT_TRUE(m.hasMatch()) << line.toStdString();
        bodies << m.captured(1);
    }
    EXPECT_EQ(bodies, (QStringList{"Load error: bad archive", "Global error:"}));
}

TEST_F(DiagnosticLog, NonAsciiDetailIsWrittenAsUtf8) {
    const qint64 before = fileSize();
    ::testing::internal::CaptureStderr();
    logError("saveBlobToFile error:", "/tmp/canção.wav: Permissão negada");
    ::testing::internal::GetCapturedStderr();
    EXPECT_TRUE(fileFrom(before).contains("saveBlobToFile error: /tmp/canção.wav: Permissão negada"));
}
