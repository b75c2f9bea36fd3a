#include "editor/slice_list/slice_list_panel.h"

#include <QApplication>
#include <QBoxLayout>
#include <QEvent>
#include <QElapsedTimer>
#include <QLabel>
#include <QScrollBar>
#include <QTimer>

#include <chrono>

#include "editor/slice_list/slice_entry.h"
#include "editor/slice_params.h"
#include "model/state.h"
#include "widgets/follow_changes.h"
#include "widgets/widget_helpers.h"

namespace norv {
namespace {

constexpr int kEntrySpacing = 8;
constexpr std::chrono::milliseconds kMakingBudget{4};

// The heights of a folded and an unfolded entry in the list's style,
// measured on an entry made for the purpose and dropped again.
SliceRowHeights measureRowHeights(QWidget* list) {
    SliceEntry probe(0, list);
    SliceEntryLook look = sliceEntryLook(state, 0);
    SliceRowHeights heights{.gap = kEntrySpacing};
    for (const bool unfolded : {false, true}) {
        look.expanded = unfolded;
        probe.present(look);
        probe.ensurePolished();
        (unfolded ? heights.unfolded : heights.folded) = probe.sizeHint().height();
    }
    return heights;
}

bool holdsFocus(const QWidget* entry) {
    const QWidget* focus = QApplication::focusWidget();
    return focus && entry->isAncestorOf(focus);
}

// An entry no row needs any more: possibly the one whose Delete button is
// reporting its click, so it goes once that is done.
void retire(SliceEntry* entry) {
    entry->hide();
    entry->setParent(nullptr);
    entry->deleteLater();
}

// The widgets of an entry that Tab stops at, in the entry's own order.
std::vector<QWidget*> tabStops(SliceEntry* entry) {
    std::vector<QWidget*> stops;
    for (QWidget* w = entry->nextInFocusChain(); w != entry; w = w->nextInFocusChain())
        if ((w->focusPolicy() & Qt::TabFocus) && entry->isAncestorOf(w)) stops.push_back(w);
    return stops;
}

}  // namespace

SliceListPanel::SliceListPanel() {
    setObjectName("rightColumn");
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);

    auto* content = makeContainer("editorRight", "sideColumn", false, 10);
    auto* column = static_cast<QBoxLayout*>(content->layout());
    column->setContentsMargins(12, 16, 12, 12);
    column->addWidget(makeSectionTitle("Slices"));
    list_ = new QWidget;
    list_->setObjectName("slicesList");
    list_->setFixedHeight(0);
    list_->installEventFilter(this);
    column->addWidget(list_);
    column->addStretch(1);
    setWidget(content);

    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { placeEntries(false); });
    // A timer rather than a queued call, which would run before the repaint
    // and the timers already due.
    makingTimer_.setSingleShot(true);
    makingTimer_.setInterval(0);
    connect(&makingTimer_, &QTimer::timeout, this, [this] {
        if (!std::exchange(awaiting_, false)) return;
        makingTurn_ = true;
        placeEntries(false);
        makingTurn_ = false;
    });
    followChanges(this, {Change::SampleReplaced, Change::SlicesReplaced, Change::SliceEdited, Change::SliceSettings},
                  [this](Change) { rebuild(); });
    followChanges(this, {Change::EditingSliceShown}, [this](Change) {
        if (const auto position = slicePosition(state, state.selectedSliceForEditing)) bringIntoView(*position);
    });
}

SliceListPanel::~SliceListPanel() {
    // Nothing is placed while the list goes.
    verticalScrollBar()->disconnect(this);
    list_->removeEventFilter(this);
}

std::vector<SliceEntry*> SliceListPanel::entries() {
    makeAwaitedEntries();
    std::vector<SliceEntry*> made;
    made.reserve(entries_.size());
    for (const auto& [position, entry] : entries_) made.push_back(entry);
    return made;
}

SliceEntry* SliceListPanel::entryFor(int position) {
    makeAwaitedEntries();
    const auto it = entries_.find(position);
    return it == entries_.end() ? nullptr : it->second;
}

SliceEntry* SliceListPanel::bringIntoView(int position) {
    if (position < 0 || position >= rows_.count()) return nullptr;
    const int head = list_->y() + rows_.top(position);
    const int headBottom = head + heights_->folded;
    QScrollBar* bar = verticalScrollBar();
    const int viewHeight = viewport()->height();
    if (head < bar->value())
        bar->setValue(head);
    else if (headBottom > bar->value() + viewHeight)
        bar->setValue(headBottom - viewHeight);
    return entryFor(position);
}

void SliceListPanel::resizeEvent(QResizeEvent* event) {
    QScrollArea::resizeEvent(event);
    placeEntries(false);
}

bool SliceListPanel::eventFilter(QObject* watched, QEvent* event) {
    // The list's width or its place in the column changed.
    if (watched == list_ && (event->type() == QEvent::Resize || event->type() == QEvent::Move))
        placeEntries(false);
    // Filled with the column's colour under what its style paints, whatever
    // the style set: an opaque content moves by copying what is drawn as the
    // list scrolls, and only the rows that come into view are painted.
    if (watched == widget() && (event->type() == QEvent::Polish || event->type() == QEvent::StyleChange))
        widget()->setAutoFillBackground(true);
    return QScrollArea::eventFilter(watched, event);
}

void SliceListPanel::rebuild() {
    rebuilding_ = true;
    layOutRows();
    placeEntries(true);
    if (heightsFollowEntries()) {
        layOutRows();
        placeEntries(false);
    }
    rebuilding_ = false;
}

void SliceListPanel::layOutRows() {
    const int count = static_cast<int>(state.slices.size());
    if (count > 0 && !heights_) heights_ = measureRowHeights(list_);
    std::vector<bool> unfolded(count);
    for (int i = 0; i < count; ++i) unfolded[i] = sliceEntryLook(state, i).expanded;
    rows_.layOut(unfolded, heights_.value_or(SliceRowHeights{}));
    if (list_->height() == rows_.totalHeight()) return;
    list_->setFixedHeight(rows_.totalHeight());
    syncScrollRange();
}

void SliceListPanel::placeEntries(bool presentAll) {
    const int margin = heights_ ? heights_->folded + heights_->gap : 0;
    const int top = verticalScrollBar()->value() - list_->y();
    const auto [first, last] = rows_.rowsMeeting(top - margin, top + viewport()->height() + margin);

    std::vector<SliceEntry*> spare;
    for (auto it = entries_.begin(); it != entries_.end();) {
        const int position = it->first;
        const bool inView = position >= first && position < last;
        if (inView || (position < rows_.count() && holdsFocus(it->second))) {
            ++it;
            continue;
        }
        spare.push_back(it->second);
        it = entries_.erase(it);
    }
    std::vector<int> handed, unmade;
    for (int position = first; position < last; ++position) {
        if (entries_.contains(position)) continue;
        if (spare.empty()) {
            unmade.push_back(position);
            continue;
        }
        entries_[position] = spare.back();
        spare.pop_back();
        handed.push_back(position);
    }
    for (SliceEntry* gone : spare) retire(gone);

    bool controlsBuilt = false;
    const auto present = [&](int position, SliceEntry* entry) {
        const bool hadControls = entry->controls() != nullptr;
        entry->present(sliceEntryLook(state, position));
        controlsBuilt = controlsBuilt || (!hadControls && entry->controls());
        entry->setGeometry(0, rows_.top(position), list_->width(), rows_.height(position));
        entry->show();
    };
    if (presentAll) {
        for (const auto& [position, entry] : entries_) present(position, entry);
    } else {
        for (const int position : handed) present(position, entries_[position]);
        for (const auto& [position, entry] : entries_)
            entry->setGeometry(0, rows_.top(position), list_->width(), rows_.height(position));
    }
    makeEntries(unmade, present);
    // Entries handed to other rows, and controls an entry built as it
    // unfolded (which join the end of the window's tab order), are put in
    // place; otherwise the order stands.
    if (!handed.empty() || !unmade.empty() || controlsBuilt) orderTabs();
}

// A new entry costs the styling of its widgets, a few milliseconds for an
// unfolded one. Those a rebuild needs (a whole screen of them after a load,
// say) are made in turns of the event loop of their own, for at most
// kMakingBudget each (one entry at least), so that the rebuild never holds the
// window up and the timers due meanwhile (the sequencer's among them) run
// between the turns. A scroll makes its few at once; so does asking for an
// entry.
template <typename Present>
void SliceListPanel::makeEntries(const std::vector<int>& rows, Present present) {
    QElapsedTimer spent;
    spent.start();
    for (auto row = rows.begin(); row != rows.end(); ++row) {
        const bool later = makingTurn_ ? row != rows.begin() && spent.elapsed() >= kMakingBudget.count() : rebuilding_;
        if (later) {
            awaiting_ = true;
            makingTimer_.start();
            return;
        }
        auto* entry = new SliceEntry(*row, list_);
        entries_[*row] = entry;
        present(*row, entry);
    }
}

void SliceListPanel::makeAwaitedEntries() {
    if (std::exchange(awaiting_, false)) placeEntries(false);
}

// The heights measured once hold while the style does; when an entry on
// screen asks for another height, the rows follow it.
bool SliceListPanel::heightsFollowEntries() {
    if (!heights_) return false;
    SliceRowHeights seen = *heights_;
    for (const auto& [position, entry] : entries_)
        (rows_.unfolded(position) ? seen.unfolded : seen.folded) = entry->sizeHint().height();
    if (seen.folded == heights_->folded && seen.unfolded == heights_->unfolded) return false;
    heights_ = seen;
    return true;
}

// Tab goes through the entries in list order, and through each entry in its
// own order.
void SliceListPanel::orderTabs() {
    QWidget* previous = nullptr;
    for (const auto& [position, entry] : entries_) {
        for (QWidget* stop : tabStops(entry)) {
            if (previous) QWidget::setTabOrder(previous, stop);
            previous = stop;
        }
    }
}

// The content takes the list's new height now rather than at the next pass
// of the event loop, so that the scroll bar's range fits the rows at once.
void SliceListPanel::syncScrollRange() {
    widget()->layout()->activate();
    QCoreApplication::sendPostedEvents(viewport(), QEvent::LayoutRequest);
}

}  // namespace norv
