/*
 * Keeps a growing recording in a uniquely named cache file and reads it back by frame position.
 * Sound and silence both go through append() to write(), which refuses further data once an error
 * text is set; that text is the failure flag itself. The frame count grows only after a complete
 * write, and read() relies on it to know where the recording ends. A separate sweep deletes old
 * files that match the same name pattern.
 */
#include "io/capture_file.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryFile>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace norv {

namespace {

constexpr std::size_t kSilenceFrames = 4096;
constexpr const char* kFilePattern = "recording-*.f32";

QString cacheFolder() {
    QString folder = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    if (folder.isEmpty()) folder = QDir::tempPath();
    if (!QDir().mkpath(folder)) throw std::runtime_error("cannot make the cache folder " + folder.toStdString());
    return folder;
}

// A new empty file of a name no other recording has, left in place.
QString newFilePath() {
    QTemporaryFile file(QDir(cacheFolder()).filePath(QString(kFilePattern).replace('*', "XXXXXX")));
    // The file must outlive this local object, since the constructor opens it again by name.
    file.setAutoRemove(false);
    if (!file.open()) throw std::runtime_error("cannot create a recording file: " + file.errorString().toStdString());
    return file.fileName();
}

}  // namespace

int removeLeftOverCaptureFiles() {
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    if (folder.isEmpty()) return 0;
    // The cutoff is ten minutes ago in UTC, so a file another running program is still writing is
    // spared.
    const QDateTime before = QDateTime::currentDateTimeUtc().addSecs(-600);
    int removed = 0;
    for (const QFileInfo& file : QDir(folder).entryInfoList({kFilePattern}, QDir::Files))
        if (file.lastModified().toUTC() < before && QFile::remove(file.filePath())) ++removed;
    return removed;
}

CaptureFile::CaptureFile(unsigned channels) : channels_(std::max(channels, 1u)), path_(newFilePath()) {
    file_ = std::fopen(QFile::encodeName(path_).constData(), "w+b");
    if (!file_) {
        // The reason is copied before the removal, which may change errno.
        const std::string reason = std::strerror(errno);
        // The destructor does not run when a constructor throws, so the file is removed here.
        QFile::remove(path_);
        throw std::runtime_error("cannot open the recording file " + path_.toStdString() + ": " + reason);
    }
}

CaptureFile::~CaptureFile() {
    std::fclose(file_);
    QFile::remove(path_);
}

bool CaptureFile::write(const void* data, std::size_t bytes) {
    if (failed()) return false;
    // Seeking to the end keeps this an append wherever an earlier read left the position; C also
    // requires a reposition between reading and writing on one stream.
    if (std::fseek(file_, 0, SEEK_END) != 0 || std::fwrite(data, 1, bytes, file_) != bytes) {
        error_ = std::string("cannot write the recording file: ") + std::strerror(errno);
        return false;
    }
    return true;
}

bool CaptureFile::append(const float* interleaved, std::size_t frames) {
    if (!write(interleaved, frames * channels_ * sizeof(float))) return false;
    frames_ += static_cast<long long>(frames);
    return true;
}

bool CaptureFile::appendSilence(std::size_t frames) {
    // One block of zeros at most 4096 frames long serves the whole gap: 10000 frames go out as
    // 4096, 4096 and 1808.
    const std::vector<float> silence(std::min(frames, kSilenceFrames) * channels_, 0.0f);
    while (frames > 0) {
        const std::size_t n = std::min(frames, kSilenceFrames);
        if (!append(silence.data(), n)) return false;
        frames -= n;
    }
    return true;
}

bool CaptureFile::read(long long from, std::size_t frames, std::vector<float>& out) {
    // Cuts the request to what exists: with 10000 frames recorded, asking for 4096 from frame 9000
    // gives 1000, and a start at or past the end gives none, which counts as success.
    const long long available = std::clamp(frames_ - from, 0LL, static_cast<long long>(frames));
    out.resize(static_cast<std::size_t>(available) * channels_);
    if (out.empty()) return true;
    const long long bytesPerFrame = static_cast<long long>(channels_ * sizeof(float));
    // The flush pushes out samples still in the stream's buffer, and the 64-bit offset type serves
    // long recordings.
    if (std::fflush(file_) != 0 || fseeko(file_, static_cast<off_t>(from * bytesPerFrame), SEEK_SET) != 0 ||
        std::fread(out.data(), sizeof(float), out.size(), file_) != out.size()) {
        error_ = std::string("cannot read the recording file: ") + std::strerror(errno);
        return false;
    }
    return true;
}

QString recordingGapNotice(double seconds) {
    // Never "0.00 s": any loss is worth telling.
    return QString("The recording lost %1 s while the program was busy").arg(std::max(seconds, 0.01), 0, 'f', 2);
}

}  // namespace norv
