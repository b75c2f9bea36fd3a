#pragma once
// The slices' edge lines as images: every row of a full-height line is the
// same, so one row is drawn once per colour, width and position within its
// pixel column, then stretched over the height wherever it is needed.
// Copying the row blends exactly as drawing the line does, but costs a
// fraction of it and takes a few bytes; with dozens of slices an edge drag
// would otherwise spend most of each update drawing lines that did not move,
// and with thousands the images would otherwise take megabytes.
#include <QImage>

#include <compare>
#include <map>

#include "editor/waveform/waveform_picture.h"

class QPainter;

namespace norv {

class SliceLineImages {
public:
    // The columns the marker's edge line at x reaches, full height: its width
    // and a spare column on each side for the antialiased edges.
    static QRect lineArea(const WaveformMarker& marker, double x, int height);

    // Paints the marker's edge line at x, full height, where it meets `exposed`.
    void draw(QPainter& painter, const WaveformMarker& marker, double x, int height, const QRect& exposed);
    // Forgets the images no paint has used since the last call when many
    // have gathered (edges that moved away).
    void endPaint();

    std::size_t size() const { return images_.size(); }

private:
    // The line's top row over its lineArea, at `pixelRatio` device pixels a
    // unit, made on first use.
    const QImage& row(const WaveformMarker& marker, double x, double pixelRatio);
    // The line of the row last asked for, over the whole height, copied from
    // its row on first use; null once such lines would take more than
    // kMostWholePixels between them.
    QImage* wholeLine(const QImage& top, int height, double pixelRatio);

    struct Key {
        quint64 color = 0;  // QRgba64
        double width = 0;
        double offset = 0;  // x from the image's left edge
        double pixelRatio = 1;  // of the device painted on

        auto operator<=>(const Key&) const = default;
    };
    struct Entry {
        QImage image;
        QImage whole;
        bool used = false;
    };
    // About 4 MB: the lines of a few hundred slices on a tall screen.
    static constexpr std::size_t kMostWholePixels = std::size_t{1} << 20;

    std::map<Key, Entry> images_;
    Key lastKey_;
    std::size_t wholePixels_ = 0;
    std::size_t usedSinceEnd_ = 0;
};

}  // namespace norv
