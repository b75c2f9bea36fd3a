#pragma once
// The multi-tempo card grid (`multiTempoGrid`), the content of the scrolling
// card area: cards 240 px wide in as many columns as fit, centred, 20 px
// apart, 32 px around. Slots are data in the record; only the cards in view
// (and a row on either side) exist as widgets, recycled as the area scrolls,
// so thousands of slices keep the area light. The grid also draws the flash
// of a card at a hit: its light for 90 ms and a ring in the brand colour
// growing to 10 px and fading over 0.6 s. Flashes are kept by slice position
// and survive rebuilds and scrolling.
#include <QElapsedTimer>
#include <QWidget>

#include <map>
#include <vector>

class QLabel;
class QTimer;

namespace norv {

class MultiTempoCard;

inline constexpr const char* kMultiTempoPlaceholder = "Import audio and create slices to use Multi-Tempo";

class MultiTempoGrid : public QWidget {
    Q_OBJECT
public:
    explicit MultiTempoGrid(QWidget* parent = nullptr);

    // Creates the missing slots and shows the cards of the slice list, or the
    // placeholder text when there is no slice. Nothing shows before the first call.
    void updateMultiTempoGrid();

    // Lights the card of a slice position and starts its pulse.
    void flashMultiTempoCard(int sliceIdx);
    // Every lit card loses its light and its pulse.
    void clearFlashes();

    // The card showing a slice position, or null when it is out of view.
    MultiTempoCard* cardAt(int position) const;
    // The card widgets that exist, bound or spare.
    int cardWidgetCount() const { return static_cast<int>(pool_.size()); }
    QLabel* placeholder() const { return placeholder_; }
    int columns() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Flash {
        qint64 litUntil;
        qint64 pulseStart;
    };

    void layoutCards();
    QRect cardRect(int position) const;
    // The card's place and the ring around it.
    QRect ringArea(int position) const;
    QRect visibleArea() const;
    void animateFlashes();

    std::vector<MultiTempoCard*> pool_;
    QLabel* placeholder_;
    bool built_ = false;
    QObject* watchedViewport_ = nullptr;
    std::map<int, Flash> flashes_;
    QElapsedTimer clock_;
    QTimer* animation_;
};

}  // namespace norv
