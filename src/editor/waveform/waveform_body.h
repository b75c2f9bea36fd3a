#pragma once
// The waveform under the slices (background, zero line and filled outline),
// kept as images of fixed-width column ranges. It changes only with the
// sample's peaks, the surface size, the master volume and the palette, so an
// edge drag, which redraws the surface at every pointer movement, repaints it
// by copying instead of filling the outline again. Each range also keeps the
// outline's coverage, which does not depend on the palette: a theme switch
// colours the kept coverage instead of filling the outline again. Each range
// is painted exactly as a repaint of that range alone would paint it, at the
// pixel density of the device painted on.
#include <QImage>

#include <map>
#include <memory>

#include "editor/waveform/waveform_picture.h"

class QPainter;

namespace norv {

class WaveformBody {
public:
    static constexpr int kTileWidth = 64;
    // Images kept at most; those farthest from the painted part go first.
    static constexpr std::size_t kMaxTiles = 96;

    // Paints the body of `picture` over the columns of `exposed`.
    void paint(QPainter& painter, const WaveformPicture& picture, const QRect& exposed);

    // Number of column ranges whose outline was filled anew since this body was made.
    int tilesRendered() const { return tilesRendered_; }
    std::size_t tilesKept() const { return tiles_.size(); }

private:
    // Everything the outline's coverage depends on.
    struct Shape {
        std::shared_ptr<const WaveformCache> cache;  // held, so its address stays its own
        const WaveformLevel* peaks = nullptr;
        int width = 0;
        int height = 0;
        double volume = 0;
        double pixelRatio = 1;  // of the device painted on

        bool operator==(const Shape&) const = default;
    };
    struct Tile {
        QImage coverage;  // the outline filled with opaque white, as alpha; null without peaks
        QImage coloured;  // the range as painted, in the palette's colours
    };
    static Shape shapeOf(const WaveformPicture& picture, double pixelRatio);

    const QImage& tile(const WaveformPicture& picture, int index);
    QImage coverageOf(const WaveformPicture& picture, const QRect& columns);
    const QImage& gradientStrip(const WaveformPicture& picture);
    void dropFarTiles(int firstShown, int lastShown);

    Shape shape_;
    WaveformPalette palette_;
    QImage gradientStrip_;  // one range's width of the fill's gradient, for palette_ and shape_
    std::map<int, Tile> tiles_;  // by column range index
    int tilesRendered_ = 0;
};

}  // namespace norv
