/*
 * Turns the bytes of a MIDI file into plain lists that a test can compare. The reader moves one
 * cursor through the bytes under a limit: finding a chunk's tag widens the limit to the whole
 * file, and a track then narrows it to its own length. Every value is read through one checked
 * function, so a damaged file ends in an exception rather than a read outside the data. The tracks
 * add to one shared result in file order, and the notes are sorted once at the end. Tests call
 * readSmf, which turns such an exception into a test failure.
 */
#pragma once
// A small reader of Standard MIDI Files, written for the tests from the
// file format alone: the header, every track's events with their absolute
// ticks (running status, meta and system-exclusive events included), and
// the notes they make, each note-on paired with the next note-off (or
// note-on of velocity 0) of its channel and key. A note-on of a key that
// still sounds is counted, as a player would cut or double the note.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace norv::test {

struct SmfNote {
    std::int64_t tick;
    std::int64_t length;
    int key;
    int velocity;
    int channel;
    int track;

    bool operator==(const SmfNote&) const = default;
};

struct SmfTempo {
    std::int64_t tick;
    std::uint32_t microsPerQuarter;

    bool operator==(const SmfTempo&) const = default;
};

struct SmfFile {
    // Stays at -1 when the file could not be read, which no file can produce because the field is
    // read as an unsigned number.
    int format = -1;
    int division = 0;
    std::vector<std::string> trackNames;
    std::vector<std::int64_t> trackEnds;  // the tick of each track's End of Track
    std::vector<SmfTempo> tempos;
    std::vector<SmfNote> notes;  // by start tick, then key
    // Counts note-offs with no sounding note as well as notes still sounding when their track
    // ends.
    int unpairedNoteEvents = 0;
    int notesStartedOverSounding = 0;
};

class SmfReader {
public:
    // One reader serves for one call of read, since the cursor is never set back.
    explicit SmfReader(std::vector<std::uint8_t> bytes) : b_(std::move(bytes)) {}

    SmfFile read() {
        SmfFile f;
        expectTag("MThd");
        // The six bytes are the three 16-bit fields read next.
        if (u32() != 6) throw std::runtime_error("header length");
        f.format = u16();
        const int tracks = u16();
        f.division = u16();
        for (int t = 0; t < tracks; ++t) readTrack(f, t);
        if (pos_ != b_.size()) throw std::runtime_error("bytes after the last track");
        // The track settles ties of tick and key. Notes equal in all three may come out in any
        // order, as std::sort is not stable.
        std::sort(f.notes.begin(), f.notes.end(), [](const SmfNote& a, const SmfNote& b) {
            return std::tie(a.tick, a.key, a.track) < std::tie(b.tick, b.key, b.track);
        });
        return f;
    }

private:
    std::uint8_t byte() {
        if (pos_ >= end_) throw std::runtime_error("read past the end of a chunk");
        return b_[pos_++];
    }
    // The most significant byte comes first: 01 E0 gives 1 * 256 + 224 = 480.
    std::uint32_t big(int n) {
        std::uint32_t v = 0;
        for (int i = 0; i < n; ++i) v = (v << 8) | byte();
        return v;
    }
    std::uint32_t u32() { return big(4); }
    int u16() { return static_cast<int>(big(2)); }
    // Each byte carries seven bits, and a set top bit means that another follows: 81 48 gives 1 *
    // 128 + 72 = 200.
    std::uint32_t varLength() {
        std::uint32_t v = 0;
        for (int i = 0; i < 4; ++i) {
            const std::uint8_t c = byte();
            v = (v << 7) | (c & 0x7F);
            if (!(c & 0x80)) return v;
        }
        throw std::runtime_error("variable-length quantity longer than four bytes");
    }
    void expectTag(const char* tag) {
        // The limit still stands at the end of the previous track, so it must be widened before
        // the next tag can be read.
        end_ = b_.size();
        for (int i = 0; i < 4; ++i)
            if (byte() != static_cast<std::uint8_t>(tag[i])) throw std::runtime_error(std::string("missing ") + tag);
    }

    void readTrack(SmfFile& f, int track) {
        expectTag("MTrk");
        const std::uint32_t length = u32();
        end_ = pos_ + length;
        if (end_ > b_.size()) throw std::runtime_error("track longer than the file");
        std::int64_t tick = 0;
        std::uint8_t status = 0;
        bool ended = false;
        std::map<std::pair<int, int>, std::vector<std::pair<std::int64_t, int>>> open;  // (channel, key) -> (tick, velocity)
        std::string name;
        while (pos_ < end_) {
            // End of Track must also be the last event by position: any byte left in the chunk
            // after it is an error.
            if (ended) throw std::runtime_error("event after End of Track");
            tick += varLength();
            std::uint8_t first = byte();
            if (first == 0xFF) {
                const std::uint8_t type = byte();
                const std::uint32_t n = varLength();
                std::vector<std::uint8_t> data;
                for (std::uint32_t i = 0; i < n; ++i) data.push_back(byte());
                if (type == 0x03) name.assign(data.begin(), data.end());
                if (type == 0x51) {
                    if (n != 3) throw std::runtime_error("tempo event of wrong length");
                    // The bytes 07 A1 20 give 500000 microseconds per quarter note, which is 120
                    // beats a minute.
                    f.tempos.push_back({tick, (std::uint32_t{data[0]} << 16) | (data[1] << 8) | data[2]});
                }
                if (type == 0x2F) ended = true;
                continue;
            }
            if (first == 0xF0 || first == 0xF7) {
                // The right side is evaluated first, so the cursor is already past the length
                // bytes when the payload is skipped. A length beyond the chunk ends the loop and
                // is reported as a missing End of Track.
                pos_ += varLength();
                continue;
            }
            std::uint8_t data1;
            // A set top bit marks a status byte. Otherwise the byte is already the first data
            // byte, and the last status applies again.
            if (first & 0x80) {
                status = first;
                data1 = byte();
            } else {
                if (!status) throw std::runtime_error("running status without a status");
                data1 = first;
            }
            const int kind = status & 0xF0;
            const int channel = status & 0x0F;
            // These two kinds have a single data byte; reading a second would swallow the start of
            // the next event.
            if (kind == 0xC0 || kind == 0xD0) continue;
            const std::uint8_t data2 = byte();
            const bool on = kind == 0x90 && data2 > 0;
            const bool off = kind == 0x80 || (kind == 0x90 && data2 == 0);
            auto& waiting = open[{channel, data1}];
            if (on) {
                if (!waiting.empty()) ++f.notesStartedOverSounding;
                waiting.push_back({tick, data2});
            }
            if (off) {
                if (waiting.empty()) {
                    ++f.unpairedNoteEvents;
                    continue;
                }
                // The oldest note ends first: starts at 0 and 10 with ends at 20 and 30 make two
                // notes of length 20.
                const auto [start, velocity] = waiting.front();
                waiting.erase(waiting.begin());
                f.notes.push_back({start, tick - start, data1, velocity, channel, track});
            }
        }
        if (!ended) throw std::runtime_error("track without End of Track");
        for (const auto& [key, waiting] : open) f.unpairedNoteEvents += static_cast<int>(waiting.size());
        // Added even when empty, so that the index in the list remains the track number.
        f.trackNames.push_back(name);
        f.trackEnds.push_back(tick);
    }

    std::vector<std::uint8_t> b_;
    std::size_t pos_ = 0;
    std::size_t end_ = 0;
};

inline SmfFile readSmf(const std::vector<std::uint8_t>& bytes) {
    try {
        return SmfReader(bytes).read();
    } catch (const std::exception& e) {
        // Marks the test as failed but lets it run on with an empty result.
        ADD_FAILURE() << "not a readable MIDI file: " << e.what();
        return {};
    }
}

}  // namespace norv::test
