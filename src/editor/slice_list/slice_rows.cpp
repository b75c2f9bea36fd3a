#include "editor/slice_list/slice_rows.h"

#include <algorithm>

namespace norv {

void SliceRows::layOut(const std::vector<bool>& unfolded, SliceRowHeights heights) {
    unfolded_ = unfolded;
    heights_ = heights;
    tops_.resize(unfolded_.size());
    int y = 0;
    for (int row = 0; row < count(); ++row) {
        tops_[row] = y;
        y += height(row) + heights_.gap;
    }
}

int SliceRows::totalHeight() const { return count() == 0 ? 0 : top(count() - 1) + height(count() - 1); }

std::pair<int, int> SliceRows::rowsMeeting(int top, int bottom) const {
    if (top >= bottom || count() == 0) return {0, 0};
    // The first row whose bottom lies below `top`: rows before the one that
    // starts after `top` may still reach into the span.
    const auto after = std::upper_bound(tops_.begin(), tops_.end(), top);
    int first = static_cast<int>(after - tops_.begin());
    if (first > 0 && tops_[first - 1] + height(first - 1) > top) --first;
    const auto end = std::lower_bound(tops_.begin(), tops_.end(), bottom);
    const int last = static_cast<int>(end - tops_.begin());
    if (first >= last) return {0, 0};
    return {first, last};
}

}  // namespace norv
