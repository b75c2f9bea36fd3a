/*
 * Lays out multi-tempo cards in rows and keeps widgets just for the rows near the visible part, so
 * a long slice list needs few of them. updateMultiTempoGrid prepares the slots and marks the grid
 * as built; from then on resizing, moving or a viewport resize runs layoutCards, which reuses
 * cards from pool_. Flashes are stored by position, not by card, so they survive recycling.
 * flashMultiTempoCard starts one, a timer ages it, and paintEvent draws its ring around the card.
 */
#include "multitempo/multitempo_grid.h"

#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>

#include <algorithm>

#include "model/state.h"
#include "multitempo/multitempo_card.h"
#include "multitempo/multitempo_slots.h"
#include "widgets/theme.h"
#include "widgets/widget_helpers.h"

namespace norv {

namespace {

constexpr int kGap = 20;
constexpr int kMargin = 32;
constexpr int kCellWidth = MultiTempoCard::kWidth + kGap;
constexpr int kCellHeight = MultiTempoCard::kHeight + kGap;
constexpr qint64 kLightMs = 90;
constexpr qint64 kPulseMs = 600;
constexpr double kPulseWidth = 10;
constexpr double kPulseOpacity = 0.7;
constexpr int kFrameMs = 16;
// Without a scrolling viewport around it, the grid takes this much as its view.
constexpr int kDetachedViewHeight = 1200;

}  // namespace

MultiTempoGrid::MultiTempoGrid(QWidget* parent)
    : QWidget(parent), placeholder_(makeLabel({}, kMultiTempoPlaceholder, "hint")), animation_(new QTimer(this)) {
    setObjectName("multiTempoGrid");
    placeholder_->setParent(this);
    placeholder_->setAlignment(Qt::AlignCenter);
    placeholder_->hide();
    clock_.start();
    animation_->setInterval(kFrameMs);
    connect(animation_, &QTimer::timeout, this, &MultiTempoGrid::animateFlashes);
}

// n cards take n * 260 - 20 px, the last having no gap after it, so one gap is added before
// dividing: a width of 844 gives 800 / 260 = 3. At least one column is kept, as other methods
// divide by the result.
int MultiTempoGrid::columns() const { return std::max(1, (width() - 2 * kMargin + kGap) / kCellWidth); }

QRect MultiTempoGrid::cardRect(int position) const {
    const int cols = columns();
    const int used = cols * kCellWidth - kGap;
    // Centres the columns without going inside the margin. At width 844, 3 columns use 760 and
    // start at 42, so position 4 lies at x = 42 + 260 = 302, y = 32 + 216 = 248.
    const int left = std::max(kMargin, (width() - used) / 2);
    return {left + (position % cols) * kCellWidth, kMargin + (position / cols) * kCellHeight, MultiTempoCard::kWidth,
            MultiTempoCard::kHeight};
}

QRect MultiTempoGrid::visibleArea() const {
    const QWidget* viewport = parentWidget();
    if (!viewport) return {0, 0, width(), kDetachedViewHeight};
    // Scrolling moves the grid to a negative position inside its parent, so -pos() is the
    // viewport's corner in grid coordinates.
    return QRect(-pos(), viewport->size()).intersected(rect());
}

void MultiTempoGrid::updateMultiTempoGrid() {
    built_ = true;
    // Has to come before layoutCards, which skips positions that have no slot.
    ensureMultiTempoSlots(state.multiTempoSlices, state.slices.size());
    layoutCards();
}

void MultiTempoGrid::layoutCards() {
    // Checked on each layout because the parent can be set or changed after construction. This
    // runs even before the grid is built.
    if (parentWidget() && parentWidget() != watchedViewport_) {
        watchedViewport_ = parentWidget();
        watchedViewport_->installEventFilter(this);
    }
    if (!built_) return;
    const int count = static_cast<int>(state.slices.size());
    placeholder_->setVisible(count == 0);
    if (count == 0) {
        placeholder_->setGeometry(0, kMargin, width(), placeholder_->sizeHint().height());
        setMinimumHeight(0);
    } else {
        // Rounds up: 7 slices in 3 columns make 9 / 3 = 3 rows, and 64 + 3 * 216 - 20 = 692 px.
        const int rows = (count + columns() - 1) / columns();
        setMinimumHeight(2 * kMargin + rows * kCellHeight - kGap);
    }

    // The rows in view, and one more on either side.
    const QRect view = visibleArea();
    const int cols = columns();
    // With the view from 500 to 1099, the top falls in row 2 and the bottom in row 4, so rows 1 to
    // 5 get cards; in 3 columns these are positions 3 to 17.
    const int firstRow = std::max(0, (view.top() - kMargin) / kCellHeight - 1);
    const int lastRow = (view.bottom() - kMargin) / kCellHeight + 1;
    const int first = std::min(count, firstRow * cols);
    const int end = std::min(count, (lastRow + 1) * cols);

    // Cards already showing a position in range keep it; the others are spare.
    std::map<int, MultiTempoCard*> kept;
    std::vector<MultiTempoCard*> spare;
    for (MultiTempoCard* card : pool_) {
        // A hidden card still holds its last position, so visibility is tested too. With an empty
        // list the range is empty and all cards become spare.
        if (card->isVisibleTo(this) && card->position() >= first && card->position() < end)
            kept[card->position()] = card;
        else
            spare.push_back(card);
    }
    const qint64 now = clock_.elapsed();
    for (int position = first; position < end; ++position) {
        const MultiTempoSlot* slot = multiTempoSlotAt(state.multiTempoSlices, position);
        if (!slot) continue;  // the list grew and the grid has not been updated yet
        MultiTempoCard* card = kept.count(position) ? kept[position] : nullptr;
        if (!card) {
            if (spare.empty()) {
                card = new MultiTempoCard(this);
                pool_.push_back(card);
            } else {
                card = spare.back();
                spare.pop_back();
            }
        }
        // Kept cards are bound again as well, since their slot's values may have changed.
        card->bind(position, *slot);
        auto flash = flashes_.find(position);
        // Recomputed from the flashes because a recycled card may still be lit for the position it
        // showed before.
        card->setLit(flash != flashes_.end() && now < flash->second.litUntil);
        card->setGeometry(cardRect(position));
        card->show();
    }
    for (MultiTempoCard* card : spare) card->hide();
    update();
}

MultiTempoCard* MultiTempoGrid::cardAt(int position) const {
    // The visibility test keeps a hidden card with a stale position from being taken for the one
    // on show.
    for (MultiTempoCard* card : pool_)
        if (card->position() == position && card->isVisibleTo(this)) return card;
    return nullptr;
}

void MultiTempoGrid::flashMultiTempoCard(int sliceIdx) {
    const qint64 now = clock_.elapsed();
    // A new hit on the same position replaces the old flash and restarts both its light and its
    // ring. It is stored even with no card in view, so a layout within the 90 ms can still light
    // one.
    flashes_[sliceIdx] = Flash{now + kLightMs, now};
    if (MultiTempoCard* card = cardAt(sliceIdx)) card->setLit(true);
    if (!animation_->isActive()) animation_->start();
    update(ringArea(sliceIdx));
}

void MultiTempoGrid::clearFlashes() {
    flashes_.clear();
    animation_->stop();
    for (MultiTempoCard* card : pool_) card->setLit(false);
    update();
}

void MultiTempoGrid::animateFlashes() {
    const qint64 now = clock_.elapsed();
    for (auto it = flashes_.begin(); it != flashes_.end();) {
        if (now >= it->second.litUntil)
            if (MultiTempoCard* card = cardAt(it->first)) card->setLit(false);
        // Requested before the flash is erased, so that the repaint after its last frame clears
        // the ring.
        update(ringArea(it->first));
        it = now >= it->second.pulseStart + kPulseMs ? flashes_.erase(it) : std::next(it);
    }
    if (flashes_.empty()) animation_->stop();
}

QRect MultiTempoGrid::ringArea(int position) const {
    // The ring reaches 10 px beyond the card; one more pixel covers its antialiased edge.
    const int reach = static_cast<int>(kPulseWidth) + 1;
    return cardRect(position).adjusted(-reach, -reach, reach, reach);
}

void MultiTempoGrid::paintEvent(QPaintEvent*) {
    if (flashes_.empty()) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const qint64 now = clock_.elapsed();
    const int count = static_cast<int>(state.slices.size());
    for (const auto& [position, flash] : flashes_) {
        // The list may have shrunk since the hit.
        if (position >= count) continue;
        const double progress = std::clamp(static_cast<double>(now - flash.pulseStart) / kPulseMs, 0.0, 1.0);
        const double spread = kPulseWidth * progress;
        if (spread <= 0) continue;
        QColor ring = themeColor(Token::Brand);
        ring.setAlphaF(kPulseOpacity * (1 - progress));
        // The pen is centred on its path, so growing the card by half the spread puts the ring's
        // inner edge on the card's edge. At 300 ms the progress is 0.5: a 5 px ring at opacity
        // 0.35, its path 2.5 px out.
        const QRectF around = QRectF(cardRect(position)).adjusted(-spread / 2, -spread / 2, spread / 2, spread / 2);
        p.setPen(QPen(ring, spread));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(around, 8 + spread / 2, 8 + spread / 2);
    }
}

void MultiTempoGrid::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layoutCards();
}

void MultiTempoGrid::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    // Scrolling arrives as a move, and the rows that come into view need cards.
    layoutCards();
}

bool MultiTempoGrid::eventFilter(QObject* watched, QEvent* event) {
    // The viewport can grow while the grid keeps its own size and place, and then neither of its
    // own events would fire. The comparison ignores a former parent that still has the filter
    // installed.
    if (watched == watchedViewport_ && event->type() == QEvent::Resize) layoutCards();
    return QWidget::eventFilter(watched, event);
}

}  // namespace norv
