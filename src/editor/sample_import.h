#pragma once
// Bringing an audio file in as the sample.
#include <QString>

#include <functional>
#include <memory>
#include <string>

#include "audio/engine/decoding/decoder.h"
#include "io/byte_buffer.h"

namespace norv {

struct DecodedSample {
    std::shared_ptr<engine::AudioBuffer> sample;  // null when decoding failed
    engine::DecodeReport report;
    std::string error;
};

// Decodes audio held in memory off the user-interface thread (a busy cursor
// shows meanwhile) at the output context's rate. `done` runs on the
// user-interface thread with the outcome; `latest` is false when another
// decode was asked for since, whichever ends first: only the sample asked
// for last may replace the sample.
void decodeSampleInBackground(ByteBuffer bytes, std::function<void(DecodedSample&, bool latest)> done);

// Decodes a whole audio file held in memory, off the user-interface thread
// (a busy cursor shows meanwhile), at the output context's rate. On success
// the decoded audio becomes the sample with a new peak cache and an empty
// slice list (its peak cache built for a window `windowWidth` wide), and the
// views follow. On failure nothing changes: the error is logged as "Audio
// decode error:" and told in a notice naming the file; audio decoded only in
// part loads with a notice that says so. Only the import asked
// for last replaces the sample, whichever decode ends first. `done` runs
// afterwards on the user-interface thread with the outcome.
void loadAudioFromArrayBuffer(ByteBuffer bytes, const QString& filename, double windowWidth,
                              std::function<void(bool)> done = {});

// "<file>" was imported only in part: <reason>" (a truncated file, damaged
// audio replaced by silence).
QString partialImportNotice(const QString& filename, const QString& reason);

// "Could not import "<file>": <reason>".
QString importFailureNotice(const QString& filename, const QString& reason);

// The import button of a window `windowWidth` wide: asks for an audio file
// and loads it.
void importAudioFile(double windowWidth);


}  // namespace norv
