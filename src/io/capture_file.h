#pragma once
// A recording written to a temporary file as it is captured: 32-bit float
// frames, channels interleaved, in the user's cache folder. Memory stays the
// same however long the recording runs. The file is removed when the object
// goes, whatever became of the recording.
//
// One thread writes while the capture runs; once it has ended the object may
// be handed to another thread that reads it back.
#include <QString>

#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

namespace norv {

class CaptureFile {
public:
    // Creates the file; throws std::runtime_error with the reason when it cannot.
    explicit CaptureFile(unsigned channels);
    ~CaptureFile();
    CaptureFile(const CaptureFile&) = delete;
    CaptureFile& operator=(const CaptureFile&) = delete;

    unsigned channels() const { return channels_; }
    long long frames() const { return frames_; }
    const QString& path() const { return path_; }

    // Appends `frames` frames; false once a write has failed (the reason in
    // error()), after which nothing more is written.
    bool append(const float* interleaved, std::size_t frames);
    // Appends frames of silence: a stretch the capture lost keeps its length.
    bool appendSilence(std::size_t frames);
    bool failed() const { return !error_.empty(); }
    const std::string& error() const { return error_; }

    // Reads up to `frames` frames from frame `from` into `out` (resized to
    // what was read); false on a failure. Only after the writing has ended.
    bool read(long long from, std::size_t frames, std::vector<float>& out);

private:
    bool write(const void* data, std::size_t bytes);

    unsigned channels_;
    QString path_;
    std::FILE* file_ = nullptr;
    long long frames_ = 0;
    std::string error_;
};

// Removes recording files that a program which ended without removing them
// left in the cache folder: those untouched for ten minutes (a recording
// under way writes every tenth of a second). Returns how many went.
int removeLeftOverCaptureFiles();

// What the user is told once when a recording lost some of its sound:
// "The recording lost 0.42 s while the program was busy".
QString recordingGapNotice(double seconds);

}  // namespace norv
