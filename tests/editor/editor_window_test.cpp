// The Editor view with a real sample: import through the button, detection,
// the drawn waveform, and editing with real pointer and wheel events.
#include <QDialog>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QScrollBar>

#include <cmath>
#include <functional>

#include "app/view_builders.h"
#include "io/log.h"
#include "widgets/theme.h"
#include "widgets/value_slider.h"
#include "audio/engine/audio_buffer.h"
#include "editor/slice_list/slice_entry.h"
#include "editor/slice_list/slice_list_panel.h"
#include "editor/slice_list/slice_slider_row.h"
#include "editor/waveform/waveform_palette.h"
#include "editor/waveform_geometry.h"
#include "editor/sample_import.h"
#include "model/changes.h"
#include "editor_window_fixture.h"
#include "playing/slice_playing.h"
#include "audio/effects/slice_effects.h"
#include "io/file_filters.h"

using namespace norv;
using norv::test::EditorWindowTest;
using norv::test::kBurstStarts;

namespace {

// `over` painted on `under` at the over colour's alpha.
QColor blended(const QColor& over, const QColor& under) {
    // Plain source-over mixing per channel: an alpha of 0x80 is about 0.502, so roughly half of
    // `over` and half of `under` remain. An opaque `over` comes back unchanged.
    const double a = over.alphaF();
    auto mix = [a](double o, double u) { return o * a + u * (1 - a); };
    return QColor::fromRgbF(mix(over.redF(), under.redF()), mix(over.greenF(), under.greenF()),
                            mix(over.blueF(), under.blueF()));
}

void expectColour(const QImage& image, QPoint at, const QColor& expected, const char* what) {
    const QColor got = image.pixelColor(at);
    // The largest difference among red, green and blue counts. Up to 3 steps of 255 are allowed,
    // since blending on 8-bit channels rounds differently from the floating-point mix above.
    const int diff = std::max({std::abs(got.red() - expected.red()), std::abs(got.green() - expected.green()),
                               std::abs(got.blue() - expected.blue())});
    EXPECT_LE(diff, 3) << what << " at (" << at.x() << ", " << at.y() << "): got " << got.name().toStdString()
                       << ", expected " << expected.name().toStdString();
}

QString logText() {
    QFile file(QString::fromStdString(logFilePath()));
    // An unopenable log reads as empty text, so a search for a message in it fails instead of
    // passing by accident.
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

}  // namespace

TEST_F(EditorWindowTest, ImportedSampleFillsThePanelAndDetectionFindsEachBurst) {
    importBursts();
    ASSERT_TRUE(state.audioBuffer);
    EXPECT_EQ(state.audioBuffer->sampleRate(), 48000);
    EXPECT_EQ(dialogs->openRequests.size(), 1u);
    EXPECT_EQ(dialogs->openRequests[0], (std::vector<FileFilter>{audioFilter, allFilesFilter}));
    EXPECT_TRUE(state.waveformCache);
    EXPECT_TRUE(controls().sampleInfo->isVisible());
    EXPECT_EQ(controls().fileName->text(), "bursts.wav");
    EXPECT_EQ(controls().duration->text(), "2.00");
    EXPECT_EQ(controls().sampleRate->text(), "48k");

    QTest::mouseClick(controls().detectBtn, Qt::LeftButton);
    // The bursts last 0.04 s, but a slice must first grow past 0.2 s before a calm frame closes
    // it: the burst at 0.25 s gives a slice from 0.25 to about 0.45 s. The tolerance of 1e-4 s is
    // roughly five frames at 48 kHz.
    ASSERT_EQ(state.slices.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(state.slices[i]->start, kBurstStarts[i], 1e-4) << i;
        // Closed by the first calm frame once longer than 0.2 s.
        EXPECT_NEAR(state.slices[i]->end, kBurstStarts[i] + 0.2 + 1.0 / 48000, 1e-4) << i;
    }
}

TEST_F(EditorWindowTest, SensitivityReadOutFollowsTheSlider) {
    // The read-out runs against the slider: 0.1 shows as 90% and 1.0 as 0%.
    controls().sensitivity->setRealValue(0.1);
    EXPECT_EQ(controls().sensitivityValue->text(), "90%");
    controls().sensitivity->setRealValue(1.0);
    EXPECT_EQ(controls().sensitivityValue->text(), "0%");
}

// Background, zero line and markers of the three styles, in both palettes.
TEST_F(EditorWindowTest, DrawnWaveformUsesThePaletteOfEachTheme) {
    importBursts();
    QTest::mouseClick(controls().detectBtn, Qt::LeftButton);
    // These fields are set directly, which draws nothing by itself, so the loop below redraws
    // before it looks. The three slices then cover the three marker styles: editing, highlighted
    // and ordinary.
    state.selectedSliceForEditing = state.slices[0];
    state.selectedSlice = 1;

    for (Theme theme : {Theme::Dark, Theme::Light}) {
        if (currentTheme() != theme) controls().themeToggle->click();  // redraws
        else drawWaveform();
        SCOPED_TRACE(themeName(theme).toStdString());
        const WaveformPalette palette = waveformPalette(theme);
        const QImage image = drawn();
        const int h = surfaceHeight();
        // With detected slices at about 0.25 to 0.45 s and 0.85 to 1.05 s, 0.65 s is free of fill,
        // band and markers, so the pure background shows there.
        const int silence = xAt(0.65);  // between the first slice and the second

        expectColour(image, {silence, h / 4}, palette.bg, "background");
        expectColour(image, {silence, h / 2}, blended(palette.zeroLine, palette.bg), "zero line");
        // Inside a burst the fill reaches from the centre towards the edges.
        expectColour(image, {xAt(0.27), h / 2 + 1}, blended(palette.fillMid, palette.bg), "fill at the centre");

        // Slice 0 is the editing slice: its own colour, 3 px.
        expectColour(image, {xAt(state.slices[0]->start), 3}, QColor("#ff006e"), "editing marker");
        // Slice 1 is highlighted: its band over the silence after its burst.
        expectColour(image, {xAt(1.0), h / 4}, blended(QColor::fromRgb(0x00, 0xf5, 0xff, 0x30), palette.bg),
                     "highlight band");
        // Slice 2 is ordinary: its colour at half opacity.
        expectColour(image, {xAt(state.slices[2]->start), 3}, blended(QColor::fromRgb(0xff, 0xbe, 0x0b, 0x80), palette.bg),
                     "ordinary marker");
        // The Stop button's symbol.
        expectColour(image, {56, 22}, QColor(255, 51, 102), "stop symbol");
    }
}

TEST_F(EditorWindowTest, MasterVolumeScalesTheDrawnHeight) {
    importBursts();
    const int x = xAt(0.27);
    // Counts the rows of one column that differ from the background. At x the column lies inside
    // the first burst, where the wave swings between 0.8 and -0.8, so at full volume it covers 0.8
    // of the height: 0.4 above and 0.4 below the centre.
    auto filledRows = [&] {
        const QImage image = drawn();
        const QColor bg = waveformPalette(currentTheme()).bg;
        int rows = 0;
        for (int y = 0; y < image.height(); ++y) rows += image.pixelColor(x, y) != bg;
        return rows;
    };
    controls().masterVolume->setRealValue(1.0);
    drawWaveform();
    const int full = filledRows();
    controls().masterVolume->setRealValue(0.5);
    drawWaveform();
    EXPECT_NEAR(filledRows(), full / 2.0, 3);
    EXPECT_NEAR(full, 0.8 * surfaceHeight(), 3);
}

TEST_F(EditorWindowTest, SurfaceIsZoomTimesWiderAndZoomKeepsTheScrollOffset) {
    importBursts();
    const int visible = controls().waveformArea->contentsRect().width();
    EXPECT_EQ(surfaceWidth(), visible);
    controls().zoom->setRealValue(4);
    EXPECT_EQ(controls().zoomValue->text(), "4.0");
    EXPECT_EQ(surfaceWidth(), visible * 4);
    // The scroll bar gets its new range when the layout runs, and a scroll bar clamps a value
    // above its maximum. Without handling events first, 500 might be cut back.
    QApplication::processEvents();
    QScrollBar* bar = controls().waveformArea->horizontalScrollBar();
    bar->setValue(500);
    controls().zoom->setRealValue(2.5);
    // Rounded half up: a visible width of 801 px at 2.5 is 2002.5 and becomes 2003.
    EXPECT_EQ(surfaceWidth(), static_cast<int>(std::floor(visible * 2.5 + 0.5)));
    EXPECT_EQ(bar->value(), 500);
    // The surface fills the visible height above the scroll bar.
    QApplication::processEvents();
    EXPECT_EQ(surfaceHeight(), controls().waveformArea->viewport()->height());
}

// Real resizes of the window, narrower and wider, in width alone, in height
// alone and in both: once the layout has settled the surface fills the area
// again and the markers stand at their times.
TEST_F(EditorWindowTest, ResizeRedrawsAtTheSettledSize) {
    importBursts();
    QTest::mouseClick(controls().detectBtn, Qt::LeftButton);
    QScrollArea* area = controls().waveformArea;
    for (QSize size : {QSize(1024, 640), QSize(1280, 800), QSize(1024, 800), QSize(1100, 800), QSize(1400, 800),
                       QSize(1400, 700), QSize(1400, 900)}) {
        SCOPED_TRACE(QString("%1x%2").arg(size.width()).arg(size.height()).toStdString());
        // Resized by the window system, as a user's drag does: one resize event.
        window->windowHandle()->resize(size);
        QTest::qWait(100);  // the layout settles, with the side columns at their widths for the new size
        const SideColumnWidths sides = sideColumnWidths(size.width());
        ASSERT_EQ(controls().centreColumn->width(), size.width() - sides.left - sides.right);
        EXPECT_EQ(surfaceWidth(), area->contentsRect().width());
        EXPECT_EQ(surfaceHeight(), area->viewport()->height());
        const WaveformPicture& picture = *surface().picture();
        EXPECT_EQ(picture.width, surfaceWidth());
        for (std::size_t i = 0; i < state.slices.size(); ++i)
            EXPECT_DOUBLE_EQ(picture.markers[i].x, state.slices[i]->start / 2.0 * surfaceWidth()) << i;
        // No strip of the area's own background at the right end.
        const QImage image = drawn();
        // The sample is silent at its end, so the last column, a quarter of the way down, must
        // show the plain waveform background.
        expectColour(image, {image.width() - 1, image.height() / 4}, waveformPalette(currentTheme()).bg, "right end");
    }
}

// A project may hold slice edges far outside the sample: they are drawn
// off the surface, and the rest is drawn as ever.
TEST_F(EditorWindowTest, SliceEdgesFarOutsideTheSampleAreDrawnOffTheSurface) {
    importBursts();
    state.slices = {std::make_shared<Slice>(Slice{-1e300, 1e300}), std::make_shared<Slice>(Slice{0.5, 5})};
    announce(Change::SlicesReplaced);
    drawWaveform();
    const QImage image = drawn();
    EXPECT_FALSE(image.isNull());
    const WaveformPicture& picture = *surface().picture();
    ASSERT_EQ(picture.markers.size(), 2u);
    // Scaled to pixels, 1e300 s would not fit an integer coordinate, so the marker is held at a
    // fixed distance outside the surface on either side. The second slice starts at 0.5 s of 2 s,
    // hence a quarter of the width, and its end at 5 s does not disturb that.
    EXPECT_EQ(picture.markers[0].x, -kFarOffSurface);
    EXPECT_EQ(picture.markers[0].x2, surfaceWidth() + kFarOffSurface);
    EXPECT_DOUBLE_EQ(picture.markers[1].x, 0.25 * surfaceWidth());
}

TEST_F(EditorWindowTest, HiddenEditorDrawsWhenShownAgain) {
    importBursts();
    const int before = surfaceWidth();
    window->showView(View::Sequencer);
    // The zoom is changed in the record, not through the slider, and a redraw is requested while
    // another view shows. The width must stay put for now, and the postponed drawing must happen
    // on the return without a further request, at twice the width.
    state.zoom = 2;
    drawWaveform();
    QTest::qWait(60);
    EXPECT_EQ(surfaceWidth(), before) << "nothing drawn while hidden";
    window->showView(View::Editor);
    EXPECT_TRUE(QTest::qWaitFor([&] { return surfaceWidth() == 2 * before; }, 2000));
}

TEST_F(EditorWindowTest, DoubleTapMakesAnEditingSliceAtThePointer) {
    importBursts();
    doubleTap(surfaceWidth() / 2);
    ASSERT_EQ(state.slices.size(), 1u);
    // The pixel is an integer, so the expected time is worked out from the rounded pixel and not
    // from the exact middle: a width of 801 px gives pixel 400 and 800 / 801 s, slightly below 1
    // s. The exact comparison would fail otherwise.
    const double t = (surfaceWidth() / 2) / static_cast<double>(surfaceWidth()) * 2.0;
    EXPECT_DOUBLE_EQ(state.slices[0]->start, t);
    EXPECT_DOUBLE_EQ(state.slices[0]->end, t + 0.5);
    EXPECT_EQ(state.selectedSliceForEditing, state.slices[0]);

    // Far apart: no slice; on a button: the button, never a tap.
    QTest::qWait(400);
    // Presses 100 px apart exceed the 24 px limit, though they follow quickly. The pair at 20, 20
    // would pass both limits, so it shows that a press on a drawn button does not count as a tap.
    QTest::mouseClick(&surface(), Qt::LeftButton, {}, {100, 100});
    QTest::mouseClick(&surface(), Qt::LeftButton, {}, {200, 100});
    QTest::mouseClick(&surface(), Qt::LeftButton, {}, {20, 20});
    QTest::mouseClick(&surface(), Qt::LeftButton, {}, {20, 20});
    EXPECT_EQ(state.slices.size(), 1u);
}

// Through the window, so that the platform's double-click detection turns
// the second press into a double-click event.
TEST_F(EditorWindowTest, DoubleClickThroughTheWindowMakesASlice) {
    importBursts();
    QTest::qWait(static_cast<int>(kDoubleTapMs) + 50);
    // Events sent to the window carry window coordinates, so the point is mapped from the surface.
    // A third of the width stands for 2/3 s of the 2 s sample.
    const QPoint at = surface().mapTo(window.get(), QPoint(surfaceWidth() / 3, surfaceHeight() / 2));
    QTest::mouseDClick(window->windowHandle(), Qt::LeftButton, {}, at);
    ASSERT_EQ(state.slices.size(), 1u);
    EXPECT_NEAR(state.slices[0]->start, 2.0 / 3, 0.01);
}

// Pressed again on an edge after the double-tap time but within the
// platform's double-click interval: the second press grabs the edge.
TEST_F(EditorWindowTest, QuickRePressOnAnEdgeGrabsIt) {
    importBursts();
    doubleTap(surfaceWidth() / 2);
    ASSERT_EQ(state.slices.size(), 1u);
    const Slice& slice = *state.slices[0];
    const int y = surfaceHeight() / 2;
    // Two pixels beside the edge, near enough to grab it. The plain click grabs and lets go
    // without a move, so the slice keeps its end.
    const QPoint edge(xAt(slice.end) + 2, y);
    QTest::qWait(static_cast<int>(kDoubleTapMs) + 50);
    QTest::mouseClick(&surface(), Qt::LeftButton, {}, edge);
    QTest::qWait(static_cast<int>(kDoubleTapMs) + 20);
    ASSERT_LT(kDoubleTapMs + 20, QApplication::doubleClickInterval());
    // Arrives as a double-click event with the button left down, so the drag stays open until the
    // release below.
    QTest::mouseDClick(&surface(), Qt::LeftButton, {}, edge);
    EXPECT_EQ(state.dragMode, SliceEdge::End);
    moveHeld({xAt(1.9), y});
    EXPECT_NEAR(slice.end, 1.9, 0.01);
    release({xAt(1.9), y});
    EXPECT_FALSE(state.draggingSlice);
    EXPECT_EQ(state.slices.size(), 1u);
}

TEST_F(EditorWindowTest, DraggedEdgesKeepTheMinimumLengthAndFollowThePointerOutside) {
    importBursts();
    doubleTap(surfaceWidth() / 2);
    ASSERT_EQ(state.slices.size(), 1u);
    const Slice& slice = *state.slices[0];
    // A copy, since `slice` refers to the live slice, whose start is dragged further down.
    const double start = slice.start;
    const int y = surfaceHeight() / 2;

    press({xAt(slice.end) + 3, y});
    EXPECT_EQ(state.dragMode, SliceEdge::End);
    EXPECT_EQ(surface().cursor().shape(), Qt::SplitHCursor);
    moveHeld({xAt(start) - 60, y});
    // An edge stops 0.01 s from the other one rather than crossing it; with the start near 1 s the
    // end stops near 1.01 s. On the outer side it is limited by the sample, 0 s and 2 s.
    EXPECT_DOUBLE_EQ(slice.end, start + 0.01);
    moveHeld({surfaceWidth() + 300, y});  // beyond the surface's right end
    EXPECT_DOUBLE_EQ(slice.end, 2.0);
    release({surfaceWidth() + 300, y});
    EXPECT_FALSE(state.draggingSlice);
    EXPECT_EQ(surface().cursor().shape(), Qt::CrossCursor);

    // The end now lies at 2 s, so the start can travel to 1.99 s before the minimum length stops
    // it.
    press({xAt(start) - 4, y});
    EXPECT_EQ(state.dragMode, SliceEdge::Start);
    moveHeld({surfaceWidth() + 40, y});
    EXPECT_DOUBLE_EQ(slice.start, 2.0 - 0.01);
    moveHeld({-500, y});
    EXPECT_DOUBLE_EQ(slice.start, 0);
    release({-500, y});
    EXPECT_EQ(slice.end, 2.0);
    EXPECT_EQ(state.slices.size(), 1u);

    // The markers show the final edges.
    const QImage image = drawn();
    expectColour(image, {0, 3}, QColor("#ff006e"), "start marker at 0");
}

// The release of a drag may never come: a second button, a dialog opening,
// the window losing activation or the editor being hidden end the drag, and
// the edge no longer follows the pointer.
TEST_F(EditorWindowTest, DragEndsWhenItsReleaseIsLost) {
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    importBursts();
    doubleTap(surfaceWidth() / 2);
    ASSERT_EQ(state.slices.size(), 1u);
    const Slice& slice = *state.slices[0];
    const int y = surfaceHeight() / 2;

    // Pairs a way of losing the release with the step that undoes it, so that the next case begins
    // with the editor visible and the window free again.
    struct Loss {
        const char* what;
        std::function<void()> lose;
        std::function<void()> restore;
    };
    QDialog dialog(window.get());
    QWidget elsewhere;
    const Loss losses[] = {
        {"second button",
         [&] {
             // The left button is still among the held buttons: this is a press of the right
             // button in the middle of a left-button drag.
             QMouseEvent right(QEvent::MouseButtonPress, QPointF(xAt(1.5), y), surface().mapToGlobal(QPointF(xAt(1.5), y)),
                               Qt::RightButton, Qt::LeftButton | Qt::RightButton, Qt::NoModifier);
             QApplication::sendEvent(&surface(), &right);
         },
         [] {}},
        {"dialog", [&] { dialog.open(); }, [&] { dialog.close(); }},
        {"another window active",
         [&] {
             elsewhere.show();
             elsewhere.activateWindow();
         },
         [&] { elsewhere.hide(); }},
        {"editor hidden", [&] { window->showView(View::Sequencer); }, [&] { window->showView(View::Editor); }},
    };
    for (const Loss& loss : losses) {
        SCOPED_TRACE(loss.what);
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        QApplication::processEvents();
        // Without this pause the press could pair up with the press of the case before and count
        // as a double tap.
        QTest::qWait(static_cast<int>(kDoubleTapMs) + 20);
        // From the second case on, the end already lies near 1.2 s, so the press looks up its
        // current place and does not assume 1.5 s.
        press({xAt(slice.end) + 2, y});
        ASSERT_EQ(state.dragMode, SliceEdge::End);
        moveHeld({xAt(1.2), y});
        ASSERT_NEAR(slice.end, 1.2, 0.01);
        loss.lose();
        EXPECT_TRUE(QTest::qWaitFor([] { return !state.draggingSlice; }, 1000));  // activation changes come later
        // The move still claims a held left button, so it is the ended drag, not the button state,
        // that has to keep the edge at 1.2 s.
        moveHeld({xAt(1.8), y});
        EXPECT_NEAR(slice.end, 1.2, 0.01) << "the edge still follows the pointer";
        loss.restore();
        release({xAt(1.8), y});
    }
}

TEST_F(EditorWindowTest, HoverNearAnEdgeShowsTheResizeCursor) {
    importBursts();
    doubleTap(surfaceWidth() / 2);
    const int ex = xAt(state.slices[0]->end);
    // No button is held, so this is pure hovering: 5 px from the edge is within reach, 40 px is
    // not.
    mouse(QEvent::MouseMove, {ex + 5, 50}, Qt::NoButton);
    EXPECT_EQ(surface().cursor().shape(), Qt::SplitHCursor);
    mouse(QEvent::MouseMove, {ex + 40, 50}, Qt::NoButton);
    EXPECT_EQ(surface().cursor().shape(), Qt::CrossCursor);
}

TEST_F(EditorWindowTest, WheelAnywhereStepsTheEditingSliceAndScrollsToIt) {
    importBursts();
    QTest::mouseClick(controls().detectBtn, Qt::LeftButton);
    QWidget* elsewhere = controls().leftColumn->viewport();

    turnWheel(elsewhere, {0, -120});
    EXPECT_FALSE(state.selectedSliceForEditing) << "nothing to step without an editing slice";

    state.selectedSliceForEditing = state.slices[1];
    turnWheel(elsewhere, {0, -120});  // down: the next slice
    EXPECT_EQ(state.selectedSliceForEditing, state.slices[2]);
    turnWheel(controls().slicesList, {0, 120});  // up: the previous one
    turnWheel(&surface(), {0, 120});
    EXPECT_EQ(state.selectedSliceForEditing, state.slices[0]);
    turnWheel(&surface(), {0, 120});
    EXPECT_EQ(state.selectedSliceForEditing, state.slices[0]) << "stays at the first";

    // After a new detection the editing slice has left the list: either way lands on 0.
    QTest::mouseClick(controls().detectBtn, Qt::LeftButton);
    turnWheel(elsewhere, {0, 120});
    EXPECT_EQ(state.selectedSliceForEditing, state.slices[0]);

    // Zoomed in, the waveform scrolls smoothly until the slice is centred.
    controls().zoom->setRealValue(8);
    QApplication::processEvents();
    turnWheel(elsewhere, {-120, 0});  // purely horizontal: the next slice
    ASSERT_EQ(state.selectedSliceForEditing, state.slices[1]);
    QScrollBar* bar = controls().waveformArea->horizontalScrollBar();
    // Slice 1 runs from about 0.85 to 1.05 s, so its middle lies near 0.475 of the surface width.
    // Subtracting half the viewport gives the scroll value that centres it; the value is polled
    // because the scrolling takes time, and 1 px is left for rounding.
    const double centre = (xAt(state.slices[1]->start) + xAt(state.slices[1]->end)) / 2.0;
    const int expected = static_cast<int>(std::lround(centre - controls().waveformArea->viewport()->width() / 2.0));
    EXPECT_TRUE(QTest::qWaitFor([&] { return std::abs(bar->value() - expected) <= 1; }, 2000)) << bar->value();
}

// Without an editing slice a wheel passing over a slider leaves it alone;
// once the slider has the focus the wheel moves it.
TEST_F(EditorWindowTest, SlidersTakeTheWheelOnlyWhenFocused) {
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    importBursts();
    QTest::mouseClick(controls().detectBtn, Qt::LeftButton);
    state.slices[0]->expanded = true;
    // The flag was set directly; the announcement lets the list show the opened entry before its
    // slider is fetched.
    announce(Change::SliceSettings);
    ValueSlider* vol = window->findChild<SliceListPanel*>()->entries().at(0)->sliderRow(1)->slider();
    for (ValueSlider* slider : {controls().masterVolume, controls().zoom, controls().sensitivity, vol}) {
        SCOPED_TRACE(slider->accessibleName().toStdString());
        const double before = slider->realValue();
        // A slider at its maximum cannot rise, so it is turned down; the others are turned up.
        // Otherwise the focused turn could leave the value unchanged and fail the second check.
        const QPoint notch(0, slider->value() == slider->maximum() ? -120 : 120);  // away from its end
        turnWheel(slider, notch);
        EXPECT_EQ(slider->realValue(), before) << "moved by a wheel passing over it";
        slider->setFocus(Qt::TabFocusReason);
        turnWheel(slider, notch);
        EXPECT_NE(slider->realValue(), before);
    }
    EXPECT_LT(state.slices[0]->volume, 1) << "the focused row stores what the wheel set";
}

TEST_F(EditorWindowTest, WheelScrollsAsUsualOnlyWhenThereIsNothingToStep) {
    importBursts();
    QTest::mouseClick(controls().detectBtn, Qt::LeftButton);
    controls().zoom->setRealValue(4);
    QApplication::processEvents();
    QScrollBar* bar = controls().waveformArea->horizontalScrollBar();
    QWidget* viewport = controls().waveformArea->viewport();

    // The middle leaves room to scroll in either direction, so an unchanged value cannot come from
    // having hit an end.
    const int middle = bar->maximum() / 2;
    bar->setValue(middle);
    turnWheel(viewport, {-120, 0});
    EXPECT_NE(bar->value(), middle) << "no editing slice: the area scrolls";

    bar->setValue(middle);
    state.selectedSliceForEditing = state.slices[2];  // the last: stepping changes nothing
    turnWheel(viewport, {-120, 0});
    EXPECT_EQ(bar->value(), middle) << "the turn steps (in place) instead of scrolling";
    EXPECT_EQ(state.selectedSliceForEditing, state.slices[2]);
}

TEST_F(EditorWindowTest, UndecodableFileIsToldAndLoggedAndChangesNothing) {
    importBursts();
    QTest::mouseClick(controls().detectBtn, Qt::LeftButton);
    // These copies keep the old sample and cache alive, so equality below means the very same
    // objects and not a new one at a reused address.
    const auto sample = state.audioBuffer;
    const auto cache = state.waveformCache;
    const auto slices = state.slices;

    importThroughButton(writeFile("broken.wav", ByteBuffer(4000, 0x5a)));
    EXPECT_EQ(state.audioBuffer, sample);
    EXPECT_EQ(state.waveformCache, cache);
    EXPECT_EQ(state.slices, slices);
    EXPECT_EQ(controls().fileName->text(), "bursts.wav");
    EXPECT_TRUE(logText().contains("Audio decode error:"));
    ASSERT_EQ(dialogs->notices.size(), 1u);
    EXPECT_TRUE(dialogs->notices[0].startsWith("Could not import \"broken.wav\": ")) << dialogs->notices[0].toStdString();
    EXPECT_GT(dialogs->notices[0].size(), QString("Could not import \"broken.wav\": ").size()) << "the reason is given";
    EXPECT_EQ(dialogs->openRequests.back(), (std::vector<FileFilter>{audioFilter, allFilesFilter}));

    // No wait follows, as a cancelled dialog starts no decoding: the cursor must already be normal
    // when the click returns.
    dialogs->yesNoAnswers.push_back(true);
    dialogs->openPaths.push_back(std::nullopt);  // cancelled: nothing at all
    QTest::mouseClick(controls().audioFile, Qt::LeftButton);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(state.slices, slices);
}

// A rate no audio file has is refused before the resampler turns each byte
// into thousands of frames; the notice says which rate.
TEST_F(EditorWindowTest, ARateOutsideWhatAudioFilesUseIsRefusedWithANoticeThatNamesIt) {
    importBursts();
    const auto sample = state.audioBuffer;
    // One rate below and one above the accepted range of 1000 to 768000 Hz. Taken at its word, a
    // file of 200000 frames at 1 Hz would grow to 9.6 billion frames at 48 kHz.
    for (std::uint32_t rate : {1u, 520000000u}) {
        ByteBuffer wav = encodeWavFile(std::vector<float>(200000, 0.25f), 48000);
        // Overwrites two little-endian fields of the WAV header: the sample rate at byte 24 and
        // the bytes per second at byte 28, two per frame. For 520000000 the rate bytes are 00, 92,
        // FE, 1E in hexadecimal. Doubled it is 1040000000, still within 32 bits.
        for (int i = 0; i < 4; ++i) {
            wav[24 + i] = static_cast<std::uint8_t>(rate >> (8 * i));
            wav[28 + i] = static_cast<std::uint8_t>((rate * 2) >> (8 * i));
        }
        dialogs->notices.clear();
        importThroughButton(writeFile("odd.wav", wav));
        EXPECT_EQ(state.audioBuffer, sample);
        ASSERT_EQ(dialogs->notices.size(), 1u);
        EXPECT_EQ(dialogs->notices[0], "Could not import \"odd.wav\": the sample rate of " + QString::number(rate) +
                                           " Hz is outside 1000 to 768000 Hz");
    }
}

TEST_F(EditorWindowTest, AFileDecodedOnlyInPartLoadsWithANoticeThatSaysSo) {
    ByteBuffer wav = encodeWavFile(std::vector<float>(48000, 0.25f), 48000);
    wav.resize(wav.size() / 2);  // the header still promises a whole second
    importThroughButton(writeFile("cut.wav", wav));
    ASSERT_TRUE(state.audioBuffer);
    // The kept half includes the header, so the audio falls a little short of 0.5 s.
    EXPECT_NEAR(state.audioBuffer->duration(), 0.5, 0.01);
    ASSERT_EQ(dialogs->notices.size(), 1u);
    EXPECT_TRUE(dialogs->notices[0].startsWith("\"cut.wav\" was imported only in part: ")) << dialogs->notices[0].toStdString();
}

TEST_F(EditorWindowTest, DetectAndClearGiveTheProcessedSlicesBack) {
    importBursts();
    // Playing two slices fills the effects cache, and its size is returned. The checks for more
    // than 0 matter: without them the later checks for 0 would pass on a cache that never held
    // anything.
    auto playTwo = [] {
        playSlice(0);
        playSlice(1);
        return sliceEffectsCacheBytes();
    };
    QTest::mouseClick(controls().detectBtn, Qt::LeftButton);
    ASSERT_GT(playTwo(), 0u);
    QTest::mouseClick(controls().detectBtn, Qt::LeftButton);
    EXPECT_EQ(sliceEffectsCacheBytes(), 0u) << "detected again";

    ASSERT_GT(playTwo(), 0u);
    dialogs->answers.push_back(true);
    QTest::mouseClick(controls().clearBtn, Qt::LeftButton);
    EXPECT_EQ(sliceEffectsCacheBytes(), 0u) << "cleared";
}

// Two imports in flight: the one asked for last wins, whichever decode ends first.
TEST_F(EditorWindowTest, TheNewestOfTwoImportsWinsInEitherOrder) {
    const ByteBuffer longFile = encodeWavFile(std::vector<float>(48000 * 20, 0.1f), 48000);
    const ByteBuffer shortFile = encodeWavFile(std::vector<float>(4800, 0.2f), 48000);
    const struct {
        const ByteBuffer* first;
        const ByteBuffer* second;
        std::size_t expectedLength;
    } cases[] = {{&longFile, &shortFile, 4800}, {&shortFile, &longFile, 48000 * 20}};
    // The long file should take longer to decode. In the first case it is likely to end last and
    // must not overwrite the short one asked for later; the second case reverses the sizes.
    for (const auto& c : cases) {
        std::vector<bool> outcomes;
        loadAudioFromArrayBuffer(*c.first, "first.wav", 1280, [&](bool ok) { outcomes.push_back(ok); });
        loadAudioFromArrayBuffer(*c.second, "second.wav", 1280, [&](bool ok) { outcomes.push_back(ok); });
        EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor) << "busy while decoding";
        // Both callbacks are awaited, also the one of the superseded import, because they write to
        // `outcomes`, which lives for one round of the loop.
        ASSERT_TRUE(QTest::qWaitFor([&] { return outcomes.size() == 2; }, 20000));
        EXPECT_EQ(state.audioBuffer->length(), c.expectedLength);
        EXPECT_EQ(controls().fileName->text(), "second.wav");
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    }
}

TEST_F(EditorWindowTest, SecondImportReplacesTheSampleAndEmptiesTheList) {
    importBursts();
    QTest::mouseClick(controls().detectBtn, Qt::LeftButton);
    state.selectedSlice = 1;
    // 24000 frames at 44100 Hz, a rate unlike the output's, so that the import has to resample.
    std::vector<float> quiet(24000, 0.1f);
    importThroughButton(writeFile("a_rather_long_sample_name.wav", encodeWavFile(quiet, 44100)));
    EXPECT_TRUE(state.slices.empty());
    EXPECT_EQ(state.selectedSlice, 1) << "the highlight is kept";
    EXPECT_EQ(state.audioBuffer->sampleRate(), 48000) << "resampled to the output rate";
    // The label keeps the first 11 characters and the extension with (...) between them; the tool
    // tip holds the full name.
    EXPECT_EQ(controls().fileName->text(), "a_rather_lo(...).wav");
    EXPECT_EQ(controls().fileName->toolTip(), "a_rather_long_sample_name.wav");
    EXPECT_EQ(controls().sampleRate->text(), "48k");
    EXPECT_EQ(surface().picture()->markers.size(), 0u);
}

TEST_F(EditorWindowTest, DeleteAndClearAskFirst) {
    importBursts();
    QTest::mouseClick(controls().detectBtn, Qt::LeftButton);
    state.selectedSlice = 0;

    // Answers are used up in the order of the questions: No to deleting, No to clearing. Both must
    // leave sample, slices and highlight as they were.
    dialogs->answers = {false, false};
    QTest::mouseClick(controls().deleteSampleBtn, Qt::LeftButton);
    QTest::mouseClick(controls().clearBtn, Qt::LeftButton);
    EXPECT_EQ(dialogs->questions,
              (std::vector<QString>{"Delete sample? This will clear all slices.", "Clear all slices?"}));
    EXPECT_TRUE(state.audioBuffer);
    EXPECT_EQ(state.slices.size(), 3u);
    EXPECT_EQ(state.selectedSlice, 0);

    dialogs->answers = {true};
    QTest::mouseClick(controls().clearBtn, Qt::LeftButton);
    EXPECT_TRUE(state.slices.empty());
    // Clearing drops the highlight too, unlike an import, which keeps it.
    EXPECT_FALSE(state.selectedSlice);
    EXPECT_TRUE(state.audioBuffer);
    EXPECT_EQ(surface().picture()->markers.size(), 0u);

    QTest::mouseClick(controls().detectBtn, Qt::LeftButton);
    // Remembered because deleting removes the picture but must not shrink the surface.
    const QSize size = surface().size();
    dialogs->answers = {true};
    QTest::mouseClick(controls().deleteSampleBtn, Qt::LeftButton);
    EXPECT_FALSE(state.audioBuffer);
    EXPECT_TRUE(state.slices.empty());
    EXPECT_FALSE(controls().sampleInfo->isVisible());
    EXPECT_FALSE(surface().picture()) << "cleared to transparent";
    EXPECT_EQ(surface().size(), size);
    drawWaveform();
    EXPECT_FALSE(surface().picture()) << "not drawn again without a sample";
}
