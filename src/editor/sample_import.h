#pragma once
// Bringing an audio file in as the sample.
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "audio/engine/decoding/decoder.h"
#include "io/byte_buffer.h"
#include "model/waveform_peaks.h"
#include "widgets/background_work.h"

namespace norv {

// Decoding audio that is not an imported file (a recording): it cannot be cancelled.
inline const WorkDescription kDecodeWork{WorkKind::Import, "Decoding audio", false};

struct DecodedSample {
    std::shared_ptr<engine::AudioBuffer> sample;  // null when decoding failed
    std::shared_ptr<WaveformCache> cache;          // built beside it when a width was given
    engine::DecodeReport report;
    std::string error;
};

// Decodes audio held in memory off the user-interface thread at the output
// context's rate, as `work` (already claimed as the request for the sample;
// when none, as work of its own that cannot be cancelled), and builds the
// peak cache for a window `cacheWidth` wide when given. `done` runs on the
// user-interface thread with the outcome; `latest` is false when another
// decode or a project load was asked for since, whichever ends first (only
// the sample asked for last may replace it; the newer one stops this
// decoding), or when the user cancelled the work.
void decodeSampleInBackground(ByteBuffer bytes, std::function<void(DecodedSample&, bool latest)> done,
                              std::shared_ptr<BusyWork> work = nullptr, std::optional<double> cacheWidth = {});

// Decodes a whole audio file held in memory, off the user-interface thread
// (as `work` when given, claimed as the request for the sample when its file
// began to be read, else as an import of its own, with the busy look and
// a progress bar with Cancel), at the output context's rate. On success
// the decoded audio becomes the sample with a new peak cache and an empty
// slice list (its peak cache built for a window `windowWidth` wide), and the
// views follow. On failure nothing changes: the error is logged as "Audio
// decode error:" and told in a notice naming the file; audio decoded only in
// part loads with a notice that says so. Only the import asked
// for last replaces the sample, whichever decode ends first. `done` runs
// afterwards on the user-interface thread with the outcome.
void loadAudioFromArrayBuffer(ByteBuffer bytes, const QString& filename, double windowWidth,
                              std::function<void(bool)> done = {}, std::shared_ptr<BusyWork> work = nullptr);

// "<file>" was imported only in part: <reason>" (a truncated file, damaged
// audio replaced by silence).
QString partialImportNotice(const QString& filename, const QString& reason);

// "Could not import "<file>": <reason>".
QString importFailureNotice(const QString& filename, const QString& reason);

// The import button of a window `windowWidth` wide: asks for an audio file
// and loads it.
void importAudioFile(double windowWidth);


}  // namespace norv
