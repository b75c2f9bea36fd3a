#pragma once
// Reading MIDI messages: only note-on (0x90) and note-off (0x80) on channel 1
// are played; every other message, notes on other channels included, is not.
#include <optional>
#include <span>

namespace norv {

struct MidiNote {
    int note = 0;
    int velocity = 0;  // 0 is a note-off

    bool operator==(const MidiNote&) const = default;
};

// When a MIDI note is to act: at `when` (seconds on the output clock) when
// its system gave a time, else now. A tap release is a note-off read in the
// same period as its note-on (a fast pad tap): a shot slice then plays out.
struct MidiNoteTiming {
    std::optional<double> when;
    bool tapRelease = false;
};

// The note a message plays, or none. A note-on with velocity 0 and any
// note-off (whatever its release velocity) give velocity 0. Messages shorter
// than three bytes, or whose data bytes have the top bit set, play nothing.
std::optional<MidiNote> channelOneNote(std::span<const unsigned char> message);

// Whether a message is one of a MIDI clock's: timing clock, Start, Continue,
// Stop or Song Position Pointer.
bool isClockMessage(std::span<const unsigned char> message);

}  // namespace norv
