#pragma once
// Which key plays what: slice positions by key character, the piano map of
// sampler mode and the cells of the on-screen keyboard.
#include <QString>

#include <optional>
#include <vector>

namespace norv {

// Position of `character` (upper-case) in state.keyBindings, or none.
std::optional<int> bindingPosition(const QString& character);
// The key character of slice position p (0 to 18).
QString bindingCharacter(int position);

// Sampler mode: A plays 60, W 61, ... L 74. P, Ç, Á and ª are not mapped.
std::optional<int> pianoNote(const QString& character);
// The inverse, for notes 60 to 74.
std::optional<QString> pianoCharacter(int note);

// One cell of an on-screen row: a key of a slice position, or an empty gap.
struct KeyCell {
    std::optional<int> position;  // none for a gap
};
const std::vector<KeyCell>& upperRowCells();  // "keyboard-black"
const std::vector<KeyCell>& lowerRowCells();  // "keyboard-white", after the half-key spacer

}  // namespace norv
