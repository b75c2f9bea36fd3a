/*
 * Keeps one entry widget per slice in the window's list, matched to state.slices by position. An
 * update drops surplus entries from the end, presents the current look on those that stay and
 * appends the ones still needed, then refreshes the slice counter and the multi-tempo grid. The
 * widgets live on between updates in a static cache tied to the list widget.
 */
#include "editor/slice_list/slice_list.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>

#include "app/startup_hooks.h"
#include "model/state.h"
#include "app/ui.h"
#include "app/views.h"
#include "editor/slice_list/slice_entry.h"
#include "io/slice_export.h"

namespace norv {

namespace {

constexpr int kEntrySpacing = 8;

// The entries of the window's list; forgotten when the window goes.
struct ShownEntries {
    QPointer<QWidget> list;
    std::vector<SliceEntry*> entries;
};

ShownEntries& shown() {
    static ShownEntries s;
    // The cached entries are children of the old list widget, so another list starts with an empty
    // cache.
    if (s.list != ui().slicesList) s = {ui().slicesList, {}};
    return s;
}

void showEntries(QWidget* list, std::vector<SliceEntry*>& entries) {
    auto* column = static_cast<QBoxLayout*>(list->layout());
    const auto count = state.slices.size();
    // Widgets go by position: deleting the second of four slices drops the fourth widget, and the
    // first three are presented anew.
    while (entries.size() > count) {
        // Possibly the entry whose Delete button is reporting its click.
        SliceEntry* gone = entries.back();
        entries.pop_back();
        column->removeWidget(gone);
        // The entry leaves the screen and the list now; its deletion waits for the event loop.
        gone->hide();
        gone->setParent(nullptr);
        gone->deleteLater();
    }
    for (std::size_t i = 0; i < count; ++i) {
        const SliceEntryLook look = sliceEntryLook(state, static_cast<int>(i));
        if (i < entries.size()) {
            entries[i]->present(look);
            continue;
        }
        auto* entry = new SliceEntry(static_cast<int>(i), list);
        entry->present(look);
        column->addWidget(entry);
        // A child added to a parent already on screen stays hidden until it is shown.
        entry->show();
        entries.push_back(entry);
    }
}

}  // namespace

// The vector is a copy, but a later update that finds fewer slices deletes some of the entries it
// points to.
std::vector<SliceEntry*> sliceEntries() { return shown().entries; }

void updateSlicesList() {
    const Ui& controls = ui();
    if (controls.slicesList) showEntries(controls.slicesList, shown().entries);
    if (controls.sliceCount) {
        const QString count = QString::number(state.slices.size());
        if (controls.sliceCount->text() != count) controls.sliceCount->setText(count);
    }
    if (!state.slices.empty()) initKeyboard();
    updateMultiTempoGrid();
}

// Call once, after the list, its layout and the export button exist: a second call would connect
// the button again and export twice per click.
void wireSliceListControls() {
    const Ui& controls = ui();
    static_cast<QBoxLayout*>(controls.slicesList->layout())->setSpacing(kEntrySpacing);
    QObject::connect(controls.exportBtn, &QPushButton::clicked, controls.exportBtn, [] { exportAllSlices(); });
}

}  // namespace norv
