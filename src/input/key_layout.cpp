/*
 * Maps key characters to slice positions and to notes, by searching State::keyBindings and adding
 * or subtracting State::noteOffset. Both piano functions go through the binding functions, so a
 * changed binding moves slices and notes together.
 */
#include "input/key_layout.h"

#include "model/state.h"

namespace norv {

namespace {
constexpr int kPianoKeys = 15;  // A to L
}

std::optional<int> bindingPosition(const QString& character) {
    const auto& bindings = State::keyBindings;
    for (std::size_t p = 0; p < bindings.size(); ++p)
        if (QString::fromStdString(bindings[p]) == character) return static_cast<int>(p);
    return std::nullopt;
}

QString bindingCharacter(int position) {
    return QString::fromStdString(State::keyBindings.at(static_cast<std::size_t>(position)));
}

std::optional<int> pianoNote(const QString& character) {
    const auto p = bindingPosition(character);
    // Positions from 15 up can trigger slices but have no note.
    if (!p || *p >= kPianoKeys) return std::nullopt;
    return State::noteOffset + *p;
}

std::optional<QString> pianoCharacter(int note) {
    const int p = note - State::noteOffset;
    // With an offset of 60, note 74 gives 14 and passes, while 75 gives 15 and has none.
    if (p < 0 || p >= kPianoKeys) return std::nullopt;
    return bindingCharacter(p);
}

const std::vector<KeyCell>& upperRowCells() {
    // Position 15 has a cell here although it lies past the piano map.
    static const std::vector<KeyCell> cells{{}, {1}, {3}, {}, {6}, {8}, {10}, {}, {13}, {15}};
    return cells;
}

const std::vector<KeyCell>& lowerRowCells() {
    static const std::vector<KeyCell> cells{{0}, {2}, {4}, {5}, {7}, {9}, {11}, {12}, {14}};
    return cells;
}

}  // namespace norv
