// The surface painter keeps the waveform body and the edge lines as images
// between paints: what it paints must equal, pixel for pixel, the picture
// painted afresh, for any exposed part and after any change of what the body
// depends on.
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>

#include "audio/waveform_cache.h"
#include "editor/waveform/crowded_lines.h"
#include "editor/waveform/waveform_painter.h"
#include "editor/waveform/waveform_palette.h"
#include "editor_fixture.h"
#include "support/image_difference.h"

using namespace norv;
using norv::test::largestChannelDifference;
using norv::test::stateWithSample;

namespace {

constexpr int kHeight = 150;

// A 2 s sample (1000 frames a second) of bursts of growing loudness, mostly
// above the centre so the outline's two edges differ, with its peak cache;
// slices with fractional edges, two sharing an edge, one at 0 under the Play
// button, one highlighted and one being edited.
State slicedSample(unsigned seed = 1) {
    State s = stateWithSample(2, {{0, 0.31}, {0.2, 0.5337}, {0.5337, 0.9}, {1.2049, 1.6}, {1.41, 1.999}});
    float* x = s.audioBuffer->getChannelData(0);
    for (std::size_t i = 0; i < s.audioBuffer->length(); ++i)
        x[i] = static_cast<float>(std::sin(i * 0.37 * seed) * (0.2 + 0.1 * ((i / 130) % 8)) + 0.1);
    s.waveformCache = generateWaveformCache(*s.audioBuffer, kWaveformPixelsPerLevel, 300);
    s.selectedSlice = 1;
    s.selectedSliceForEditing = s.slices[3];
    return s;
}

struct Look {
    double zoom = 1;
    Theme theme = Theme::Dark;
    double volume = 1;
    bool preview = false;
    int height = kHeight;
    double pixelRatio = 1;  // of the screen painted on
};

WaveformPicture pictureOf(const State& s, const Look& look = {}) {
    State zoomed = s;
    zoomed.zoom = look.zoom;
    const int width = static_cast<int>(std::lround(700 * look.zoom));
    return composeWaveform(zoomed, width, look.height, waveformPalette(look.theme), look.volume, look.preview);
}

QImage blank(const WaveformPicture& picture, double pixelRatio) {
    QImage image(QSize(picture.width, picture.height) * pixelRatio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(pixelRatio);
    image.fill(Qt::magenta);  // shows anything painted outside the exposed part
    return image;
}

// Every part painted directly, in order, with nothing kept.
QImage paintedAfresh(const WaveformPicture& picture, const QRect& exposed, double pixelRatio) {
    QImage image = blank(picture, pixelRatio);
    QPainter p(&image);
    p.setClipRect(exposed);
    p.fillRect(QRect(0, 0, picture.width, picture.height), picture.palette.bg);
    p.setRenderHint(QPainter::Antialiasing, true);
    renderWaveformFromCache(p, picture, exposed);
    drawWaveformButtons(p, picture.previewRunning);
    for (const WaveformMarker& m : picture.markers) {
        if (m.band) drawSliceBand(p, m, picture.height);
        drawSliceLine(p, m, m.x, picture.height);
        drawSliceLine(p, m, m.x2, picture.height);
        drawSliceLabel(p, m);
    }
    return image;
}

QImage paintedBy(WaveformPainter& painter, const WaveformPicture& picture, const QRect& exposed,
                 double pixelRatio = 1) {
    QImage image = blank(picture, pixelRatio);
    QPainter p(&image);
    painter.paint(p, picture, exposed);
    return image;
}

// Names the first differing pixel, so a failure says where to look.
::testing::AssertionResult samePixels(const QImage& got, const QImage& expected) {
    if (got.size() != expected.size()) return ::testing::AssertionFailure() << "sizes differ";
    for (int y = 0; y < got.height(); ++y)
        for (int x = 0; x < got.width(); ++x)
            if (got.pixel(x, y) != expected.pixel(x, y))
                return ::testing::AssertionFailure()
                       << "pixel (" << x << ", " << y << "): " << QString::number(got.pixel(x, y), 16).toStdString()
                       << " instead of " << QString::number(expected.pixel(x, y), 16).toStdString();
    return ::testing::AssertionSuccess();
}

void expectPaintedAsAfresh(WaveformPainter& painter, const WaveformPicture& picture, const QRect& exposed,
                           double pixelRatio = 1) {
    EXPECT_TRUE(samePixels(paintedBy(painter, picture, exposed, pixelRatio), paintedAfresh(picture, exposed, pixelRatio)));
}

}  // namespace

TEST(WaveformPainter, PaintsWhatPaintingAfreshPaints) {
    const State s = slicedSample();
    const struct {
        const char* what;
        Look look;
        QRect exposed;
    } cases[] = {
        {"whole surface", {}, QRect(0, 0, 700, kHeight)},
        {"across a column range boundary", {}, QRect(200, 10, 130, 100)},
        {"a sliver at a range boundary", {}, QRect(255, 0, 2, kHeight)},
        {"scrolled, zoomed in", {2.5}, QRect(600, 0, 700, kHeight)},
        {"light, half volume, preview lit", {1, Theme::Light, 0.5, true}, QRect(0, 0, 700, kHeight)},
        {"volume 0", {1, Theme::Dark, 0}, QRect(0, 0, 700, kHeight)},
        {"odd height", {1.5, Theme::Dark, 1, false, 97}, QRect(0, 0, 1050, 97)},
        {"double-density screen", {1, Theme::Dark, 1, false, kHeight, 2}, QRect(0, 0, 700, kHeight)},
        {"double density, across a range boundary", {1, Theme::Dark, 1, false, kHeight, 2}, QRect(200, 10, 130, 100)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WaveformPainter painter;
        const WaveformPicture picture = pictureOf(s, c.look);
        expectPaintedAsAfresh(painter, picture, c.exposed, c.look.pixelRatio);
        expectPaintedAsAfresh(painter, picture, c.exposed, c.look.pixelRatio);  // now from what it kept
    }
}

// One painter, as the surface keeps it, through a series of redraws: each
// paint shows the new picture, never a kept image of an earlier one.
TEST(WaveformPainter, FollowsEveryChangeOfWhatItKept) {
    State s = slicedSample();
    WaveformPainter painter;
    auto paint = [&](const char* what, const Look& look = {}, QRect exposed = {}) {
        SCOPED_TRACE(what);
        const WaveformPicture picture = pictureOf(s, look);
        expectPaintedAsAfresh(painter, picture, exposed.isNull() ? QRect(0, 0, picture.width, picture.height) : exposed,
                              look.pixelRatio);
    };
    paint("first");
    paint("light theme", {1, Theme::Light});
    paint("back to dark");
    paint("volume", {1, Theme::Dark, 0.3});
    paint("zoom 2 reads another level", {2});
    paint("lower", {1, Theme::Dark, 1, false, 120});
    paint("moved to a double-density screen", {1, Theme::Dark, 1, false, 120, 2});
    s.slices[3]->end = 1.8765;  // an edge dragged
    s.selectedSlice = 3;        // and the highlight moved
    paint("edge moved");
    s.selectedSliceForEditing = s.slices[1];  // the highlighted slice's lines widen in place
    paint("another editing slice");
    const State other = slicedSample(3);
    s.audioBuffer = other.audioBuffer;
    s.waveformCache = other.waveformCache;
    paint("another sample of the same length");
    paint("part of it", {}, QRect(100, 20, 300, 50));
}

TEST(WaveformPainter, EdgeDragRepaintsReuseTheBody) {
    State s = slicedSample();
    WaveformPainter painter;
    const QRect whole(0, 0, 700, kHeight);
    paintedBy(painter, pictureOf(s), whole);
    const int rendered = painter.body().tilesRendered();
    for (double end : {1.61, 1.62, 1.634}) {
        s.slices[3]->end = end;
        expectPaintedAsAfresh(painter, pictureOf(s), whole);
    }
    EXPECT_EQ(painter.body().tilesRendered(), rendered);
    // Lines of edges left behind are let go once enough have gathered.
    for (int step = 0; step < 300; ++step) {
        s.slices[3]->end = 1.61 + step * 0.001;
        paintedBy(painter, pictureOf(s), whole);
    }
    EXPECT_LT(painter.lines().size(), 200u);
}

// A theme switch recolours the outline's kept coverage: the picture is the
// one painted afresh in the new colours, without filling the outline again.
TEST(WaveformPainter, ThemeSwitchesRecolourTheKeptBody) {
    const State s = slicedSample();
    for (double pixelRatio : {1.0, 2.0}) {
        SCOPED_TRACE(pixelRatio);
        WaveformPainter painter;
        const Look dark{1, Theme::Dark, 1, false, 97, pixelRatio};
        Look light = dark;
        light.theme = Theme::Light;
        const QRect whole(0, 0, 700, 97);
        paintedBy(painter, pictureOf(s, dark), whole, pixelRatio);
        const int rendered = painter.body().tilesRendered();
        for (const Look& look : {light, dark, light}) expectPaintedAsAfresh(painter, pictureOf(s, look), whole, pixelRatio);
        EXPECT_EQ(painter.body().tilesRendered(), rendered);
    }
}

TEST(WaveformPainter, ScrollingAWideSurfaceKeepsBoundedBodyImages) {
    const State s = slicedSample();
    WaveformPainter painter;
    const Look zoomed{10};
    const WaveformPicture picture = pictureOf(s, zoomed);
    for (int left = 0; left + 700 <= picture.width; left += 450) {
        SCOPED_TRACE(left);
        const QRect view(left, 0, 700, kHeight);
        if (left % 1800 == 0) expectPaintedAsAfresh(painter, picture, view);
        else paintedBy(painter, picture, view);
    }
    EXPECT_LE(painter.body().tilesKept(), WaveformBody::kMaxTiles);
    expectPaintedAsAfresh(painter, picture, QRect(0, 0, 700, kHeight));  // back at the start
}

// Zoomed out over hundreds of slices, their lines overlap many deep: blended
// into one row first, they look as painting each one over the waveform, to
// a rounding (the crowd's labels, written after its lines, are left aside).
TEST(WaveformPainter, CrowdedLinesLookAsPaintedOneByOne) {
    State s = slicedSample();
    s.slices.clear();
    s.selectedSliceForEditing = nullptr;
    for (int i = 0; i < 400; ++i) s.slices.push_back(norv::test::makeSlice(0.4 + i * 0.003, 0.4 + i * 0.003 + 0.002));
    s.selectedSlice = 7;
    const WaveformPicture picture = pictureOf(s);
    ASSERT_GE(crowdedRunLength(picture.markers, picture.height), picture.markers.size()) << "one crowd";

    const QRect whole(0, 0, picture.width, picture.height);
    WaveformPicture bare = picture;
    bare.markers.clear();
    for (double pixelRatio : {1.0, 2.0}) {
        SCOPED_TRACE(pixelRatio);
        WaveformPainter painter;
        const QRect belowLabels = QRect(QPoint(0, 24) * pixelRatio, QPoint(picture.width, picture.height) * pixelRatio);
        const QImage blended = paintedBy(painter, picture, whole, pixelRatio).copy(belowLabels);
        EXPECT_LE(largestChannelDifference(blended, paintedAfresh(picture, whole, pixelRatio).copy(belowLabels)), 3);
        EXPECT_GT(largestChannelDifference(blended, paintedAfresh(bare, whole, pixelRatio).copy(belowLabels)), 50)
            << "the lines show";
    }
}

// Labels that would overlap: each one over the last one written is left out,
// the rest painted as ever.
TEST(WaveformPainter, LeavesOutALabelOverTheLastOneWritten) {
    State s = stateWithSample(2, {{0.5, 0.56}, {0.53, 0.6}, {0.58, 0.7}, {1.0, 1.2}});
    s.waveformCache = slicedSample().waveformCache;
    const WaveformPicture picture = pictureOf(s);
    ASSERT_EQ(crowdedRunLength(picture.markers, picture.height), 0u);

    SliceLabelTexts texts;
    ASSERT_TRUE(texts.bounds(picture.markers[1]).intersects(texts.bounds(picture.markers[0])));
    ASSERT_FALSE(texts.bounds(picture.markers[2]).intersects(texts.bounds(picture.markers[0])));
    WaveformPicture expected = picture;
    expected.markers[1].label.clear();

    WaveformPainter painter;
    const QRect whole(0, 0, picture.width, picture.height);
    EXPECT_TRUE(samePixels(paintedBy(painter, picture, whole), paintedAfresh(expected, whole, 1)));
    EXPECT_FALSE(samePixels(paintedBy(painter, picture, whole), paintedAfresh(picture, whole, 1)));
}
