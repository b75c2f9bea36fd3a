/*
 * Converts a capture to WAV in two ways. The PCM writer puts the header out first, then reads,
 * converts and writes one piece at a time into a QSaveFile, so the target path changes only at the
 * final commit. The float version reads everything at once and places the samples behind a header
 * in one buffer. Both turn exceptions into an error text, so callers need only look at the result.
 */
#include "io/capture_wav.h"

#include <QSaveFile>

#include <cstring>
#include <exception>
#include <vector>

#include "io/wav_encoder.h"

namespace norv {

namespace {

constexpr std::size_t kPieceFrames = 1 << 16;

}  // namespace

bool writePcm16WavFile(CaptureFile& capture, std::uint32_t sampleRate, const QString& path,
                       const std::function<bool(double)>& goOn, QString& error) {
    const unsigned channels = capture.channels();
    // The header states the full length up front, so the capture must have stopped growing by now.
    const auto frames = static_cast<std::size_t>(capture.frames());
    QSaveFile file(path);
    try {
        const ByteBuffer header = pcm16WavHeader(frames, channels, sampleRate);
        if (!file.open(QIODevice::WriteOnly)) {
            error = file.errorString();
            return false;
        }
        bool written = file.write(reinterpret_cast<const char*>(header.data()), static_cast<qint64>(header.size())) ==
                       static_cast<qint64>(header.size());
        std::vector<float> samples;
        std::vector<std::int16_t> pcm;
        // 150000 frames go out as 65536, 65536 and 18928, with goOn asked at 0, about 0.44 and
        // about 0.87. A failed write ends the loop through `written`.
        for (std::size_t from = 0; written && from < frames; from += kPieceFrames) {
            // A stop leaves `error` untouched, which lets the caller tell it from a failure that
            // set a text.
            if (!goOn(static_cast<double>(from) / static_cast<double>(frames))) {
                file.cancelWriting();
                return false;
            }
            if (!capture.read(static_cast<long long>(from), kPieceFrames, samples)) {
                error = QString::fromStdString(capture.error());
                file.cancelWriting();
                return false;
            }
            pcm.resize(samples.size());
            for (std::size_t i = 0; i < samples.size(); ++i) pcm[i] = pcm16FromSample(samples[i]);
            const auto bytes = static_cast<qint64>(pcm.size() * sizeof(std::int16_t));  // little-endian host
            written = file.write(reinterpret_cast<const char*>(pcm.data()), bytes) == bytes;
        }
        if (!written || !file.commit()) {
            // The text is taken before cancelWriting(), which sets an error of its own.
            error = file.errorString();
            file.cancelWriting();
            return false;
        }
    } catch (const std::exception& e) {
        error = QString::fromUtf8(e.what());
        file.cancelWriting();
        return false;
    }
    return true;
}

std::optional<ByteBuffer> floatWavFromCapture(CaptureFile& capture, std::uint32_t sampleRate, std::string& error) {
    try {
        std::vector<float> samples;
        if (!capture.read(0, static_cast<std::size_t>(capture.frames()), samples)) {
            error = capture.error();
            return std::nullopt;
        }
        const std::size_t dataBytes = samples.size() * sizeof(float);
        ByteBuffer file = floatWavHeader(dataBytes, capture.channels(), sampleRate);
        // The header's size is noted before the resize, as it is the offset at which the samples
        // begin.
        const std::size_t headerBytes = file.size();
        file.resize(headerBytes + dataBytes);
        std::memcpy(file.data() + headerBytes, samples.data(), dataBytes);
        return file;
    } catch (const std::exception& e) {
        error = e.what();
        return std::nullopt;
    }
}

}  // namespace norv
