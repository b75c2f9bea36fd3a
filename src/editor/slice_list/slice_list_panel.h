#pragma once
// The slice list of the Editor view's right column, drawn from the record
// whenever the slices, their settings, the highlight or the editing slice
// change. It holds any number of slices at the cost of what is on screen:
// every slice has its row at its place in the list (a folded or an unfolded
// entry's height), but entries exist only for the rows in view and one row's
// height either side of it, and are handed from row to row as the list
// scrolls; entries a rebuild must make afresh follow in turns of the event
// loop of their own. The entry holding the keyboard focus stays with its
// slice. When the editing slice is chosen (by the wheel, say), its entry
// comes into view.
#include <QScrollArea>
#include <QTimer>

#include <map>
#include <optional>
#include <vector>

#include "editor/slice_list/slice_rows.h"

namespace norv {

class SliceEntry;

class SliceListPanel : public QScrollArea {
    Q_OBJECT
public:
    SliceListPanel();
    ~SliceListPanel() override;

    // The entries of the rows in view, in list order (made now when still
    // awaited).
    std::vector<SliceEntry*> entries();
    // The entry of the slice at `position`; null while its row is out of view.
    SliceEntry* entryFor(int position);
    // Scrolls as little as needed for the head of the slice's entry (what a
    // folded entry shows) to be in view; returns the entry, or null when
    // there is no such slice.
    SliceEntry* bringIntoView(int position);

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void rebuild();
    void layOutRows();
    void placeEntries(bool presentAll);
    template <typename Present>
    void makeEntries(const std::vector<int>& rows, Present present);
    void makeAwaitedEntries();
    bool heightsFollowEntries();
    void orderTabs();
    void syncScrollRange();

    QWidget* list_;
    SliceRows rows_;
    std::optional<SliceRowHeights> heights_;
    std::map<int, SliceEntry*> entries_;  // by slice position
    QTimer makingTimer_;
    bool awaiting_ = false;    // rows in view wait for their entries
    bool rebuilding_ = false;
    bool makingTurn_ = false;  // a turn of the event loop that makes entries
};

}  // namespace norv
