/*
 * Classifies raw MIDI messages by their status byte, without keeping any state between calls.
 */
#include "input/midi/midi_message.h"

namespace norv {

namespace {
constexpr unsigned char kNoteOn = 0x90;
constexpr unsigned char kNoteOff = 0x80;
constexpr unsigned char kStatusBit = 0x80;
}  // namespace

std::optional<MidiNote> channelOneNote(std::span<const unsigned char> message) {
    if (message.size() < 3) return std::nullopt;
    const unsigned char status = message[0], note = message[1], velocity = message[2];
    // Data bytes have the top bit clear, so notes and velocities stay within 0 to 127.
    if ((note & kStatusBit) || (velocity & kStatusBit)) return std::nullopt;
    // A note-on with velocity 0 passes through as a note-off. Status 0x91, channel 2, matches
    // neither test.
    if (status == kNoteOn) return MidiNote{note, velocity};
    if (status == kNoteOff) return MidiNote{note, 0};
    return std::nullopt;
}

bool isClockMessage(std::span<const unsigned char> message) {
    if (message.empty()) return false;
    switch (message[0]) {
        case 0xF8: case 0xFA: case 0xFB: case 0xFC: return true;
        // This one needs its two data bytes; those above are complete in one byte.
        case 0xF2: return message.size() >= 3;
        default: return false;
    }
}

}  // namespace norv
