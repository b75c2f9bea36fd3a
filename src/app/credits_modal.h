#pragma once
// The credits dialog: a box centred over the whole window on a dimmed,
// slightly blurred backdrop. A click on the backdrop or on "Close", or the
// Escape key, closes it; a click inside the box does not.
#include <QPixmap>
#include <QWidget>

class QFrame;
class QPushButton;
class QPropertyAnimation;

namespace norv {

class CreditsModal : public QWidget {
    Q_OBJECT
    Q_PROPERTY(qreal backdropOpacity READ backdropOpacity WRITE setBackdropOpacity)
public:
    explicit CreditsModal(QWidget* window);

    void open();
    void close();
    bool isOpen() const { return isVisible(); }

    QFrame* box() const { return box_; }
    QPushButton* closeButton() const { return closeButton_; }

    qreal backdropOpacity() const { return backdropOpacity_; }
    void setBackdropOpacity(qreal opacity);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QRect boxRestingGeometry() const;
    void layoutBox();

    QFrame* box_;
    QPushButton* closeButton_;
    QPixmap blurredWindow_;
    qreal backdropOpacity_ = 0;
    QPropertyAnimation* fade_;
    QPropertyAnimation* rise_;
};

}  // namespace norv
