#pragma once
// Standard MIDI Files: a tempo map and notes, written as a format 1 file of
// two tracks (the tempo map, then the notes on channel 1) at 480 ticks per
// quarter note.
#include <cstdint>
#include <string>
#include <vector>

namespace norv {

inline constexpr int kMidiTicksPerQuarter = 480;

struct MidiTempo {
    std::int64_t tick;
    double bpm;  // written as whole microseconds per quarter note
};

struct MidiNote {
    std::int64_t tick;
    std::int64_t length;  // ticks, at least 1
    int key;              // 0 to 127
    int velocity;         // 1 to 127
};

struct MidiSong {
    std::string name;               // both tracks' name
    std::vector<MidiTempo> tempos;  // ascending ticks
    std::vector<MidiNote> notes;    // any order
    std::int64_t endTick = 0;       // where the tracks end, past the last note-off when it lies beyond
};

// The file's bytes. Where a note ends as another begins at the same tick,
// the note-off comes first.
std::vector<std::uint8_t> encodeMidiFile(const MidiSong& song);

}  // namespace norv
