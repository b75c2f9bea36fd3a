#pragma once
// Where the rows of the slice list lie: one row per slice, in list order, a
// fixed gap apart, each as tall as a folded or an unfolded entry. The list
// makes entries only for the rows on screen and puts them where this says.
#include <utility>
#include <vector>

namespace norv {

struct SliceRowHeights {
    int folded = 0;
    int unfolded = 0;
    int gap = 0;  // between two rows
};

class SliceRows {
public:
    // Lays the rows out afresh; unfolded[i] tells the kind of row i.
    void layOut(const std::vector<bool>& unfolded, SliceRowHeights heights);

    int count() const { return static_cast<int>(unfolded_.size()); }
    bool unfolded(int row) const { return unfolded_[row]; }
    int top(int row) const { return tops_[row]; }
    int height(int row) const { return unfolded_[row] ? heights_.unfolded : heights_.folded; }
    // All rows and the gaps between them; 0 without rows.
    int totalHeight() const;

    // The rows that meet the span [top, bottom): the first and one past the
    // last; an empty pair when none does.
    std::pair<int, int> rowsMeeting(int top, int bottom) const;

private:
    std::vector<bool> unfolded_;
    std::vector<int> tops_;
    SliceRowHeights heights_;
};

}  // namespace norv
