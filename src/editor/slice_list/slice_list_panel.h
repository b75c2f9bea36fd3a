#pragma once
// The slice list of the Editor view's right column: one entry per slice, in
// list order, drawn from the record whenever the slices, their settings, the
// highlight or the editing slice change. Entries are kept from one rebuild to
// the next and only what changed on them is redrawn.
#include <QScrollArea>

#include <vector>

namespace norv {

class SliceEntry;

class SliceListPanel : public QScrollArea {
    Q_OBJECT
public:
    SliceListPanel();

    // The entries now shown, in list order.
    const std::vector<SliceEntry*>& entries() const { return entries_; }

private:
    void rebuild();

    QWidget* list_;
    std::vector<SliceEntry*> entries_;
};

}  // namespace norv
