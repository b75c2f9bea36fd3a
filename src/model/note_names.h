#pragma once
// Names of MIDI notes as the keyboard, the slice list and the multi-tempo
// cards show them: pitch class then octave, with note 60 as "C4".
#include <string>

namespace norv {

// "C", "C#", ..., "B" for (note mod 12), followed by floor(note / 12) - 1:
// 60 is "C4", 61 "C#4", 72 "C5", 0 "C-1".
std::string getNoteName(int note);

}  // namespace norv
