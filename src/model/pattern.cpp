/*
 * Looks steps and flags up with find, which inserts nothing, so reading a missing row or cell
 * leaves the maps unchanged.
 */
#include "model/pattern.h"

namespace norv {

StepState stepAt(const PatternMap& pattern, int slicePos, int step) {
    auto row = pattern.find(slicePos);
    if (row == pattern.end()) return StepState::Empty;
    auto cell = row->second.find(step);
    return cell == row->second.end() ? StepState::Empty : cell->second;
}

bool flagAt(const FlagMap& flags, int slicePos) {
    auto it = flags.find(slicePos);
    return it != flags.end() && it->second;
}

}  // namespace norv
