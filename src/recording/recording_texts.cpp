/*
 * Builds the texts and file names of a recording from plain values, keeping no state.
 */
#include "recording/recording_texts.h"

namespace norv {

QString microphoneFailureNotice(engine::InputFailure failure) {
    // Stays empty for a value outside the cases, and the notice then holds just the hint.
    QString reason;
    switch (failure) {
    case engine::InputFailure::NotFound: reason = "No microphone found. Check your device."; break;
    case engine::InputFailure::NotReadable: reason = "Microphone is already in use by another application."; break;
    case engine::InputFailure::Other: reason = "Microphone access denied"; break;
    }
    return reason + "\n\nMake sure you're using HTTPS or localhost and microphone is connected.";
}

QString recordingName(std::int64_t millisecondsSinceEpoch) {
    return "rec_" + QString::number(millisecondsSinceEpoch) + ".wav";
}

QString microphoneEntryText(const QString& label, int position) {
    // An unlabelled third input reads "Microphone 3"; a labelled one ignores its position.
    return label.isEmpty() ? "Microphone " + QString::number(position) : label;
}

}  // namespace norv
