#pragma once
// The messages of the MIDI clock Norv sends, each with the audio time it is
// to go out at, and where they go.
#include <array>
#include <cstdint>

namespace norv {

inline constexpr unsigned char kMidiClock = 0xF8;
inline constexpr unsigned char kMidiStart = 0xFA;
inline constexpr unsigned char kMidiContinue = 0xFB;
inline constexpr unsigned char kMidiStop = 0xFC;
inline constexpr unsigned char kMidiSongPosition = 0xF2;

struct ClockMessage {
    double when = 0;  // seconds on the output's clock
    std::array<unsigned char, 3> bytes{};
    std::uint8_t size = 1;

    unsigned char status() const { return bytes[0]; }
    static ClockMessage single(double when, unsigned char status) { return {when, {status, 0, 0}, 1}; }
    // Song Position Pointer: the position in sixteenths, 14 bits.
    static ClockMessage songPosition(double when, int sixteenths) {
        const int p = sixteenths & 0x3FFF;
        return {when, {kMidiSongPosition, static_cast<unsigned char>(p & 0x7F), static_cast<unsigned char>(p >> 7)}, 3};
    }
};

// Takes the messages in the order of their times, from one thread. A Stop
// also withdraws every message placed before it that is due at or after its
// own time, so clocks laid out ahead of a Stop are never sent.
class ClockPort {
public:
    virtual ~ClockPort() = default;
    virtual void place(const ClockMessage& message) = 0;
};

}  // namespace norv
