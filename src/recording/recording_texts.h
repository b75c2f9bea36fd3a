#pragma once
// What a recording tells the musician, and the names it gives.
#include <QString>

#include <cstdint>

#include "audio/engine/device/input_stream.h"

namespace norv {

// The notice for a microphone that could not be opened: the reason, an empty
// line, then the hint.
QString microphoneFailureNotice(engine::InputFailure failure);

inline const QString kNoAudioCapturedNotice =
    QStringLiteral("No audio data was captured. Check microphone permissions and try again.");

inline const QString kUnreadableRecordingNotice = QStringLiteral("Error reading recorded audio blob.");

// "rec_" + milliseconds since 1970-01-01 00:00 UTC + ".wav".
QString recordingName(std::int64_t millisecondsSinceEpoch);

// The selector's text for an input: its label, or "Microphone <position from 1>".
QString microphoneEntryText(const QString& label, int position);

}  // namespace norv
