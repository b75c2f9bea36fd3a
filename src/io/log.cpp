/*
 * Sends each message to standard error and appends it, with a local time stamp, to the log file,
 * all through writeLine. The file is opened and closed again for each line, so rotation can rename
 * it between lines.
 */
#include "io/log.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <cstdio>
#include <mutex>

#include "audio/engine/engine_log.h"

namespace norv {
namespace {

// Held for a whole line, so two threads cannot rotate at once or mix their output.
std::mutex logMutex;

QString currentLogPath() {
    const QString dir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    return dir.isEmpty() ? QString() : dir + "/norv.log";
}

// A full log becomes the previous one, so the two together stay under twice the limit.
void rotateIfFull(const QString& path) {
    const QFileInfo info(path);
    if (!info.exists() || info.size() < kLogRotateBytes) return;
    const QString previous = path + ".1";
    // QFile::rename does not overwrite, so an older previous log left in place would stop the
    // rotation.
    QFile::remove(previous);
    QFile::rename(path, previous);
}

void writeLine(const std::string& line) {
    std::lock_guard lock(logMutex);
    // Standard error comes first, so the message still gets out when there is no log folder or the
    // file cannot be opened.
    std::fprintf(stderr, "%s\n", line.c_str());
    const QString path = currentLogPath();
    if (path.isEmpty()) return;
    QDir().mkpath(QFileInfo(path).path());
    rotateIfFull(path);
    QFile file(path);
    if (!file.open(QIODevice::Append | QIODevice::Text)) return;
    const QString stamp = QDateTime::currentDateTime().toString(Qt::ISODateWithMs);
    file.write((stamp + " " + QString::fromStdString(line) + "\n").toUtf8());
}

}  // namespace

void logError(const std::string& prefix, const std::string& detail) {
    writeLine(detail.empty() ? prefix : prefix + " " + detail);
}

void logInfo(const std::string& message) { writeLine(message); }

std::string logFilePath() { return currentLogPath().toStdString(); }

void routeEngineLogToDiagnosticLog() {
    engine::setLogHandler([](const std::string& message) { logError("Audio engine:", message); });
}

}  // namespace norv
