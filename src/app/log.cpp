/*
 * Writes each message to stderr and appends it, with a local timestamp, to norv.log in the
 * application's data folder. Both log functions go through writeLine, where one mutex guards the
 * output and the shared path.
 */
#include "app/log.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <cstdio>
#include <mutex>

namespace norv {
namespace {

std::mutex logMutex;
QString openedPath;

void writeLine(const std::string& line) {
    std::lock_guard lock(logMutex);
    std::fprintf(stderr, "%s\n", line.c_str());
    // Settled by the first line that finds a data folder; until then the path stays empty and each
    // line tries again.
    if (openedPath.isEmpty()) {
        QString dir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
        if (dir.isEmpty()) return;
        QDir().mkpath(dir);
        openedPath = dir + "/norv.log";
    }
    QFile file(openedPath);
    if (!file.open(QIODevice::Append | QIODevice::Text)) return;
    QString stamp = QDateTime::currentDateTime().toString(Qt::ISODateWithMs);
    file.write((stamp + " " + QString::fromStdString(line) + "\n").toUtf8());
}

}  // namespace

void logError(const std::string& prefix, const std::string& detail) {
    writeLine(detail.empty() ? prefix : prefix + " " + detail);
}

void logInfo(const std::string& message) { writeLine(message); }

std::string logFilePath() {
    std::lock_guard lock(logMutex);
    return openedPath.toStdString();
}

}  // namespace norv
