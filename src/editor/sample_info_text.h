#pragma once
// Texts of the sample panel: the shortened file name, the duration and the rate.
#include <QString>

namespace norv {

// Names longer than this many characters are shortened for display.
constexpr int kDisplayNameLimit = 20;

// The file name as the sample panel shows it: whole up to 20 characters;
// otherwise the first k characters of the stem, "(...)" and the whole
// extension (from the last "."), k being the larger of 4 and 15 minus the
// extension's length. Characters are Unicode code points, so a shortened name
// never ends in half a character.
QString sampleDisplayName(const QString& fileName);

// The duration in seconds with two decimals and its unit: "3.25s"; the
// panel shows the number ("3.25") beside a label holding the unit.
QString sampleDurationText(double seconds);
QString sampleDurationValue(double seconds);

// The rate in kHz rounded to a whole number (halves up) and its unit: 44100
// shows as "44kHz", 48000 as "48kHz".
QString sampleRateText(double sampleRate);
QString sampleRateValue(double sampleRate);  // "44k", beside the label's "Hz"

}  // namespace norv
