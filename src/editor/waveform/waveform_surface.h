#pragma once
// The waveform's drawing surface: shows the picture of the last redraw and
// reports pointer presses, movements and releases in surface pixels. While a
// button is held the surface keeps receiving the pointer, also outside itself,
// so a drag goes on wherever the pointer moves in the window. When the pointer
// is lost instead (the window loses activation, a dialog blocks it, the
// surface is hidden) the surface reports a cancellation, since no release
// will come.
#include <QWidget>

#include <optional>

#include "editor/waveform/waveform_painter.h"
#include "editor/waveform/waveform_picture.h"

namespace norv {

class WaveformSurface : public QWidget {
    Q_OBJECT
public:
    explicit WaveformSurface(QWidget* parent = nullptr);

    // Sizes the surface to the picture and shows it.
    void showPicture(WaveformPicture picture);
    // Clears the surface to transparent; its size stays.
    void clearPicture();
    const std::optional<WaveformPicture>& picture() const { return picture_; }
    // Paints the part of the picture inside `exposed` (surface pixels), as a
    // paint event does; nothing while there is no picture.
    void paintPicture(QPainter& painter, const QRect& exposed);

signals:
    void pressed(QPointF position, bool primaryButton);
    void moved(QPointF position);
    void released();
    void cancelled();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool event(QEvent* event) override;

private:
    std::optional<WaveformPicture> picture_;
    WaveformPainter painter_;
};

}  // namespace norv
