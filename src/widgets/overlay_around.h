#pragma once
// A widget drawn over the window around another one, reaching `spread` pixels
// beyond it on every side (for a glow or ring the other's own row has no room
// for). It follows the widget as it moves, shows and hides, lets every click
// through, and goes when the widget does. Subclasses paint it.
#include <QPointer>
#include <QWidget>

namespace norv {

class OverlayAround : public QWidget {
public:
    OverlayAround(QWidget* around, int spread, const QString& name);

    QWidget* around() const { return around_; }

protected:
    // The followed widget's area in this widget's coordinates.
    QRect aroundArea() const { return rect().adjusted(spread_, spread_, -spread_, -spread_); }
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void follow();

    QPointer<QWidget> around_;
    int spread_;
};

// The overlay named `name` around `widget`, if there is one.
OverlayAround* overlayAround(const QWidget* widget, const QString& name);

}  // namespace norv
