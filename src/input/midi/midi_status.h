#pragma once
// What the MIDI status line at the foot of the editor's left column shows for
// a given state of MIDI access. Colours are either theme tokens ("--f-fg3") or
// literal colours ("#22c55e").
#include <string>
#include <vector>

namespace norv {

enum class MidiAccess {
    Pending,  // not answered yet (the start value)
    Granted,
    Failed,
};

struct MidiStatusView {
    std::string dotColor;
    std::string text;
    std::string textColor;
    std::string deviceLine;

    bool operator==(const MidiStatusView&) const = default;
};

// The colour the dot takes while devices are connected, and returns to after a flash.
inline constexpr const char* kMidiConnectedColor = "#22c55e";
// The colour of the dot's flash and of its glow.
inline constexpr const char* kMidiFlashColorToken = "--f-brand";
inline constexpr int kMidiFlashMs = 100;
inline constexpr int kMidiFlashGlowPx = 8;

MidiStatusView midiStatusView(MidiAccess access, const std::vector<std::string>& deviceNames);

}  // namespace norv
