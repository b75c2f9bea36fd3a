#include "model/note_names.h"

#include <array>

namespace norv {

std::string getNoteName(int note) {
    static constexpr std::array<const char*, 12> kPitchClasses{"C",  "C#", "D",  "D#", "E",  "F",
                                                               "F#", "G",  "G#", "A",  "A#", "B"};
    // Floored division, so notes below 0 still name the right class and octave.
    int octave = note / 12;
    int pitchClass = note % 12;
    if (pitchClass < 0) {
        pitchClass += 12;
        --octave;
    }
    return kPitchClasses[static_cast<std::size_t>(pitchClass)] + std::to_string(octave - 1);
}

}  // namespace norv
