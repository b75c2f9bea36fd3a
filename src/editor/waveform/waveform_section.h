#pragma once
// The waveform part of the Editor view: the "Waveform" title, the scrolling
// area with the drawing surface, and the control bar with zoom and master
// volume with the output meter. It redraws itself as the record changes: a new sample, slices,
// edges, the editing slice (scrolled to when chosen), zoom, volume, theme and
// size. The pointer on the surface makes, grabs and drags slices and plays
// the whole sample; the wheel anywhere in the window steps the editing slice.
#include <QPointer>
#include <QWidget>

#include "model/changes.h"

class QLabel;
class QScrollArea;

namespace norv {

class ValueSlider;
class WaveformSurface;

class WaveformSection : public QWidget {
    Q_OBJECT
public:
    WaveformSection();

    WaveformSurface* surface() const { return surface_; }
    QScrollArea* area() const { return area_; }

    // Draws the sample with its slice markers at the area's visible size;
    // once the area shows while it is not shown; nothing without a sample.
    void redraw();
    // Redraws when a draw is owed or the picture no longer fits the area.
    void redrawIfOutOfDate();
    // Scrolls smoothly so that the editing slice is centred.
    void scrollToEditingSlice();
    // Whether the drawn picture has the size a redraw would give it now
    // (true when nothing is drawn).
    bool pictureFitsArea() const;
    // Shows (or takes away) the highlight of the area while a file that can
    // be dropped hovers over the window.
    void setDropHighlight(bool on);
    bool dropHighlighted() const;
    // Closer spacing, for a window of little height: the area keeps its
    // minimum height without the control bar covering it.
    void setCompact(bool compact);

private:
    QWidget* buildControlBar();
    void watchAreaSize();
    void wirePointer();
    void follow(Change change);
    void redrawAtNextFrame();

    WaveformSurface* surface_;
    QScrollArea* area_;
    QWidget* controlBar_ = nullptr;
    ValueSlider* zoom_ = nullptr;
    QLabel* zoomValue_ = nullptr;
    ValueSlider* volume_ = nullptr;
    QLabel* volumeValue_ = nullptr;
    bool redrawPending_ = false;
    bool drawOwed_ = false;  // asked for while the area had no size
};

}  // namespace norv
