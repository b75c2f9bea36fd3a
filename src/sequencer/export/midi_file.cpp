/*
 * Serialises a song into the bytes of a two-track MIDI file. encodeMidiFile gathers tempo events
 * in one Track and note edges in another, writes the header, then has each track append its own
 * chunk. Events keep absolute ticks until appendChunk turns them into deltas, so they must be
 * added in non-decreasing tick order: the tempos arrive sorted, and the note edges are sorted
 * here.
 */
#include "sequencer/export/midi_file.h"

#include <algorithm>
#include <cmath>
#include <tuple>

namespace norv {
namespace {

constexpr std::uint8_t kNoteOn = 0x90;
constexpr std::uint8_t kNoteOff = 0x80;
constexpr std::uint8_t kMeta = 0xFF;
constexpr std::uint8_t kTrackName = 0x03;
constexpr std::uint8_t kSetTempo = 0x51;
constexpr std::uint8_t kEndOfTrack = 0x2F;

using Bytes = std::vector<std::uint8_t>;

// Writes the low `bytes` bytes of `value`, highest first, and drops any bits above them: 500000 in
// three bytes gives 07 A1 20.
void putBigEndian(Bytes& out, std::uint32_t value, int bytes) {
    for (int shift = 8 * (bytes - 1); shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(value >> shift));
}

// A variable-length quantity: seven bits a byte, most significant first,
// every byte but the last with its top bit set.
void putVarLength(Bytes& out, std::uint32_t value) {
    // The groups are collected lowest first and then copied in reverse. 200 gives 48, then 81, and
    // is written 81 48. The first group is stored unconditionally, so 0 still takes one byte.
    Bytes groups{static_cast<std::uint8_t>(value & 0x7F)};
    while ((value >>= 7) != 0) groups.push_back(static_cast<std::uint8_t>(0x80 | (value & 0x7F)));
    out.insert(out.end(), groups.rbegin(), groups.rend());
}

// Events of one track at absolute ticks; the deltas are formed on writing.
class Track {
public:
    void add(std::int64_t tick, Bytes event) { events_.push_back({tick, std::move(event)}); }
    void meta(std::int64_t tick, std::uint8_t type, const Bytes& data) {
        Bytes event{kMeta, type};
        putVarLength(event, static_cast<std::uint32_t>(data.size()));
        event.insert(event.end(), data.begin(), data.end());
        add(tick, std::move(event));
    }
    // Events in the order added, each after the one before it.
    void appendChunk(Bytes& out, std::int64_t endTick) {
        // The end marker may not precede the last event, or its delta would be negative. It is
        // added to the track itself, so a track is to be written only once.
        meta(std::max(endTick, events_.empty() ? std::int64_t{0} : events_.back().tick), kEndOfTrack, {});
        Bytes body;
        std::int64_t previous = 0;
        for (const Event& e : events_) {
            // The cast relies on ascending ticks; a step backwards would wrap to a huge delta.
            putVarLength(body, static_cast<std::uint32_t>(e.tick - previous));
            body.insert(body.end(), e.bytes.begin(), e.bytes.end());
            previous = e.tick;
        }
        out.insert(out.end(), {'M', 'T', 'r', 'k'});
        // The length stands before the events, which is why the body is built separately first.
        putBigEndian(out, static_cast<std::uint32_t>(body.size()), 4);
        out.insert(out.end(), body.begin(), body.end());
    }

private:
    struct Event {
        std::int64_t tick;
        Bytes bytes;
    };
    std::vector<Event> events_;
};

Bytes textBytes(const std::string& text) { return Bytes(text.begin(), text.end()); }

// 120 bpm gives 500000. `bpm` must be above zero.
std::uint32_t microsecondsPerQuarter(double bpm) { return static_cast<std::uint32_t>(std::lround(60e6 / bpm)); }

}  // namespace

std::vector<std::uint8_t> encodeMidiFile(const MidiSong& song) {
    Track tempoMap;
    tempoMap.meta(0, kTrackName, textBytes(song.name));
    for (const MidiTempo& tempo : song.tempos) {
        Bytes data;
        putBigEndian(data, microsecondsPerQuarter(tempo.bpm), 3);
        tempoMap.meta(tempo.tick, kSetTempo, data);
    }

    // (tick, note-off before note-on, key, velocity)
    std::vector<std::tuple<std::int64_t, int, int, int>> edges;
    for (const MidiNote& n : song.notes) {
        edges.emplace_back(n.tick, 1, n.key, n.velocity);
        // With a length of 0 this edge would sort before its own note-on and leave the note
        // sounding, hence the minimum of 1.
        edges.emplace_back(n.tick + n.length, 0, n.key, 0);
    }
    // Tuples compare field by field, so at equal ticks 0 (off) precedes 1 (on). When key 60 ends
    // and restarts at tick 120, the old note is released before the new one starts; the other way
    // round, the release would cut the new note.
    std::sort(edges.begin(), edges.end());
    Track notes;
    notes.meta(0, kTrackName, textBytes(song.name));
    for (const auto& [tick, on, key, velocity] : edges) {
        notes.add(tick, {on ? kNoteOn : kNoteOff, static_cast<std::uint8_t>(key), static_cast<std::uint8_t>(velocity)});
    }

    Bytes out{'M', 'T', 'h', 'd'};
    // The header's length: the three two-byte fields that follow.
    putBigEndian(out, 6, 4);
    putBigEndian(out, 1, 2);  // format 1
    putBigEndian(out, 2, 2);  // tracks
    putBigEndian(out, kMidiTicksPerQuarter, 2);
    tempoMap.appendChunk(out, song.endTick);
    notes.appendChunk(out, song.endTick);
    return out;
}

}  // namespace norv
