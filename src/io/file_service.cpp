#include "io/file_service.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>
#include <exception>

#include "io/log.h"
#include "io/dialog_provider.h"

namespace norv {

QString fileNameFromPath(const QString& path) {
    const qsizetype cut = std::max(path.lastIndexOf('/'), path.lastIndexOf('\\'));
    return path.mid(cut + 1);
}

bool writeWholeFile(const QString& path, const ByteBuffer& bytes, QString& error) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        error = file.errorString();
        return false;
    }
    const auto size = static_cast<qint64>(bytes.size());
    if (file.write(reinterpret_cast<const char*>(bytes.data()), size) != size) {
        error = file.errorString();
        file.cancelWriting();
        return false;
    }
    if (!file.commit()) {
        error = file.errorString();
        return false;
    }
    return true;
}

std::optional<ByteBuffer> readWholeFile(const QString& path, QString& error) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error = file.errorString();
        return std::nullopt;
    }
    const QByteArray data = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        error = file.errorString();
        return std::nullopt;
    }
    return ByteBuffer(data.begin(), data.end());
}

namespace {

// The path as chosen, or with the first filter's extension when it names a
// file without one.
QString withDefaultExtension(const QString& path, const std::vector<FileFilter>& filters) {
    const QFileInfo chosen(path);
    if (filters.empty() || filters.front().extensions.isEmpty() || !chosen.suffix().isEmpty() || chosen.isDir())
        return path;
    return path + "." + filters.front().extensions.front();
}

// Writes the file, logging and showing a failure.
bool writeAndReport(const QString& path, const ByteBuffer& bytes) {
    QString error;
    bool written = false;
    try {
        written = writeWholeFile(path, bytes, error);
    } catch (const std::exception& e) {
        error = QString::fromUtf8(e.what());
    }
    if (!written) reportSaveFailure(path, error);
    return written;
}

}  // namespace

void reportSaveFailure(const QString& path, const QString& error) {
    logError("saveBlobToFile error:", (path + ": " + error).toStdString());
    alert("Erro ao guardar o ficheiro: " + error);
}

void chooseSaveDestination(const QString& suggestedName, const std::vector<FileFilter>& filters,
                           std::function<void(std::optional<QString> path)> chosen) {
    dialogProvider().chooseSavePath(suggestedName, filters,
                                    [filters, chosen = std::move(chosen)](std::optional<QString> path) {
                                        if (path) path = withDefaultExtension(*path, filters);
                                        chosen(std::move(path));
                                    });
}

void saveBlobToFile(ByteBuffer blob, const QString& suggestedName, const std::vector<FileFilter>& filters,
                    std::function<void(bool written)> done) {
    auto finish = [done](bool written) {
        if (done) done(written);
    };
    chooseSaveDestination(suggestedName, filters, [blob = std::move(blob), finish](std::optional<QString> path) {
        if (!path) return finish(false);
        finish(writeAndReport(*path, blob));
    });
}

void saveFilesToFolder(const QString& title, int count, std::function<std::optional<FolderFile>(int i)> fileAt,
                       std::function<void(int written)> done) {
    dialogProvider().chooseFolder(title, [count, fileAt = std::move(fileAt), done](std::optional<QString> folder) {
        int written = 0;
        if (folder) {
            const QDir dir(*folder);
            for (int i = 0; i < count; ++i) {
                std::optional<FolderFile> file = fileAt(i);
                if (!file) continue;
                if (!writeAndReport(dir.filePath(file->name), file->bytes)) break;
                ++written;
            }
        }
        if (done) done(written);
    });
}

void openFileViaDialog(const std::vector<FileFilter>& filters,
                       std::function<void(std::optional<OpenedFile>)> done) {
    dialogProvider().chooseOpenPath(filters, [done = std::move(done)](std::optional<QString> path) {
        if (!path) return done(std::nullopt);
        QString error;
        std::optional<ByteBuffer> bytes;
        try {
            bytes = readWholeFile(*path, error);
        } catch (const std::exception& e) {
            error = QString::fromUtf8(e.what());
        }
        if (!bytes) {
            logError("openFileViaDialog error:", (*path + ": " + error).toStdString());
            alert("Erro ao abrir o ficheiro: " + error);
            return done(std::nullopt);
        }
        done(OpenedFile{fileNameFromPath(*path), std::move(*bytes)});
    });
}

void downloadWAV(ByteBuffer arraybuffer, const QString& filename, std::function<void()> done) {
    saveBlobToFile(std::move(arraybuffer), filename, {wavAudioFilter}, [done = std::move(done)](bool) {
        if (done) done();
    });
}

QString multiTempoRecordingName(const QDateTime& localTime) {
    return "norv_multitempo_" + localTime.toString(QStringLiteral("yyyyMMdd_HHmmss")) + ".wav";
}

void alert(const QString& text) { dialogProvider().showNotice(text); }

bool confirm(const QString& text) { return dialogProvider().askQuestion(text); }

}  // namespace norv
