// What keyboard users and assistive technology reach in the window: every
// control on the Tab chain, slider values in the units their read-outs show,
// and names that follow the texts on screen.
#include "window_fixture.h"

#include <QAccessible>
#include <QAccessibleValueInterface>
#include <QLabel>
#include <QSet>
#include <QAccessibleActionInterface>
#include <QTest>

#include <cmath>

#include "audio/engine/audio_buffer.h"
#include "playing/master_volume.h"
#include "editor/slice_list/slice_entry.h"
#include "editor/slice_list/slice_entry_arrow.h"
#include "editor/slice_list/slice_slider_row.h"
#include "editor/slice_list/slice_list_panel.h"
#include "effects/rack/effects_rack.h"
#include "effects/rack/knob.h"
#include "input/midi/midi_status_display.h"
#include "model/changes.h"
#include "model/state.h"

using namespace norv;
using norv::test::WindowTest;

namespace {

// Starts a window and makes it active, since focus and key presses depend on that. Tests that need
// slices call addSlices, then look at widgets directly or through the accessibility interfaces Qt
// gives for them.
class KeyboardReachTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        start();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }
    void TearDown() override {
        WindowTest::TearDown();
        // The state is shared by all tests, so slices, sample and selection are emptied for the
        // next one.
        state = State{};
    }

    // Three slices of a 4 s sample, the first unfolded.
    void addSlices() {
        // 4000 frames at 1000 per second make 4 s with little memory.
        state.audioBuffer = engine::AudioBuffer::create(1, 4000, 1000);
        for (int i = 0; i < 3; ++i) {
            auto slice = std::make_shared<Slice>();
            // The slices cover 0 to 0.5 s, 1 to 1.5 s and 2 to 2.5 s.
            slice->start = i;
            slice->end = i + 0.5;
            slice->expanded = i == 0;
            state.slices.push_back(slice);
        }
        announce(Change::SampleReplaced);
        // The entries as the window shows them a moment later.
        (void)window->findChild<SliceListPanel*>()->entries();
    }
    SliceEntry* entry(int i) const { return window->findChild<SliceListPanel*>()->entries().at(i); }

    // Qt keeps and owns the interface it returns, so callers must not delete it.
    static QAccessibleInterface* accessible(QWidget* w) { return QAccessible::queryAccessibleInterface(w); }
    static QString accessibleName(QWidget* w) { return accessible(w)->text(QAccessible::Name); }
};

TEST_F(KeyboardReachTest, TabReachesKnobsLampsFootswitchAndFoldArrows) {
    addSlices();
    QSet<QWidget*> reached;
    controls().audioFile->setFocus(Qt::TabFocusReason);
    // 400 is a generous limit on key presses, not a count of controls. Going round the chain more
    // than once does no harm, as the set keeps each widget once, and the loop ends early if
    // nothing has the focus.
    for (int i = 0; i < 400 && QApplication::focusWidget(); ++i) {
        reached.insert(QApplication::focusWidget());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    for (const KnobSpec& spec : knobSpecs()) EXPECT_TRUE(reached.contains(findKnob(spec.id))) << spec.name;
    for (const char* name : {"compToggle", "decimToggle", "overToggle", "reverbToggle", "bypassFootswitch"})
        EXPECT_TRUE(reached.contains(window->findChild<QWidget*>(name))) << name;
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(reached.contains(entry(i)->arrow())) << "fold arrow " << i;
}

// Pixels close to the brand colour: a focus ring adds them.
int brandPixels(QWidget* w) {
    QApplication::processEvents();
    const QImage image = w->grab().toImage();
    const QColor brand("#6366f1");
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // Adds one when the red, green and blue differences together stay under 40. The brand
            // colour is 99, 102, 241, so 109, 112, 231 differs by 30 and counts, while 119, 122,
            // 241 differs by 40 and does not.
            count += std::abs(c.red() - brand.red()) + std::abs(c.green() - brand.green()) +
                         std::abs(c.blue() - brand.blue()) < 40;
        }
    return count;
}

TEST_F(KeyboardReachTest, DrawnControlsShowAFocusRing) {
    addSlices();
    for (QWidget* control : {static_cast<QWidget*>(findKnob(KnobId::OverMix)), window->findChild<QWidget*>("compToggle"),
                             window->findChild<QWidget*>("bypassFootswitch"),
                             static_cast<QWidget*>(entry(0)->arrow())}) {
        SCOPED_TRACE(control->objectName().toStdString());
        // Takes the focus off the control first, so the count before is made without a ring.
        controls().audioFile->setFocus(Qt::TabFocusReason);
        const int unfocused = brandPixels(control);
        control->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(control->hasFocus());
        // Compared with the control's own earlier count, because it may contain the brand colour
        // without any focus. The 10 extra pixels keep a stray difference from passing as a ring.
        EXPECT_GT(brandPixels(control), unfocused + 10);
    }
}

TEST_F(KeyboardReachTest, FoldArrowsAreButtonsNamedByWhatTheyDo) {
    addSlices();
    SliceEntryArrow* arrow = entry(1)->arrow();
    EXPECT_EQ(accessibleName(arrow), "Unfold Slice 1");
    EXPECT_EQ(accessibleName(entry(0)->arrow()), "Fold Slice 0");
    arrow->setFocus(Qt::TabFocusReason);
    QTest::keyClick(arrow, Qt::Key_Space);
    EXPECT_EQ(state.selectedSliceForEditing, state.slices[1]) << "as a click on the header";
    EXPECT_EQ(state.slices[1]->expanded, true);
    EXPECT_EQ(accessibleName(arrow), "Fold Slice 1");

    // Presses the arrow the way assistive technology does, without a key or mouse event.
    accessible(arrow)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    // The press may take effect after doAction has returned, so the folded state is waited for.
    EXPECT_TRUE(QTest::qWaitFor([&] { return state.slices[1]->expanded == false; }, 1000));
    EXPECT_EQ(accessibleName(arrow), "Unfold Slice 1");
}

// Value, bounds and step as the read-out shows them; a value set there moves
// the slider.
TEST_F(KeyboardReachTest, SlidersExposeTheValuesTheirReadOutsShow) {
    addSlices();
    Slice& slice = *state.slices[0];
    // Pitch is stored as a playback ratio and shown in semitones: 2 is one octave, so the slider
    // reads 12. Likewise volume 0.5 reads 50, pan -0.3 reads -30 and start 0.25 s reads 250 ms.
    slice.pitch = 2;
    slice.volume = 0.5;
    slice.pan = -0.3;
    slice.start = 0.25;
    // The fields above were written directly, so the views have to be told to read them again.
    announce(Change::SliceSettings);

    struct Case {
        const char* what;
        QWidget* slider;
        double value, minimum, maximum, step;
    };
    // The upper bound 4000 of start and end is the sample's 4 s in milliseconds. The fade rows
    // expect the values a new slice has, as the test sets none.
    const Case cases[] = {
        {"sensitivity", controls().sensitivity, 50, 0, 90, 5},
        {"zoom", controls().zoom, 1, 1, 10, 0.5},
        {"master volume", controls().masterVolume, 70, 0, 100, 1},
        {"pitch", entry(0)->sliderRow(0)->slider(), 12, -24, 24, 1},
        {"vol", entry(0)->sliderRow(1)->slider(), 50, 0, 100, 5},
        {"pan", entry(0)->sliderRow(2)->slider(), -30, -100, 100, 10},
        {"start", entry(0)->sliderRow(3)->slider(), 250, 0, 4000, 1},
        {"end", entry(0)->sliderRow(4)->slider(), 500, 0, 4000, 1},
        {"fade-in", entry(0)->sliderRow(5)->slider(), 1, 0, 100, 1},
        {"fade-out", entry(0)->sliderRow(6)->slider(), 50, 0, 200, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QAccessibleInterface* iface = accessible(c.slider);
        ASSERT_NE(iface, nullptr);
        QAccessibleValueInterface* value = iface->valueInterface();
        ASSERT_NE(value, nullptr);
        EXPECT_DOUBLE_EQ(value->currentValue().toDouble(), c.value);
        EXPECT_DOUBLE_EQ(value->minimumValue().toDouble(), c.minimum);
        EXPECT_DOUBLE_EQ(value->maximumValue().toDouble(), c.maximum);
        EXPECT_DOUBLE_EQ(value->minimumStepSize().toDouble(), c.step);
        // The spoken value is the bare number, without a unit.
        EXPECT_EQ(iface->text(QAccessible::Value), QString::number(c.value));
    }

    accessible(controls().masterVolume)->valueInterface()->setCurrentValue(35);
    EXPECT_DOUBLE_EQ(masterVolume(), 0.35);
    EXPECT_EQ(controls().volumeValue->text(), "35");
    accessible(controls().sensitivity)->valueInterface()->setCurrentValue(20);
    EXPECT_EQ(controls().sensitivityValue->text(), "20%");
    accessible(entry(0)->sliderRow(3)->slider())->valueInterface()->setCurrentValue(400);
    // The way back converts too: 400 ms is stored as 0.4 s.
    EXPECT_DOUBLE_EQ(slice.start, 0.4);
    accessible(entry(0)->sliderRow(0)->slider())->valueInterface()->setCurrentValue(-5);
    // Five semitones down is a ratio of 2 to the power -5/12, about 0.749.
    EXPECT_DOUBLE_EQ(slice.pitch, std::pow(2.0, -5.0 / 12));
}

// A label's name for assistive technology is the text it shows now.
TEST_F(KeyboardReachTest, NamesFollowTheTextsOnScreen) {
    // After the start-up's own answer, whatever it was.
    (void)QTest::qWaitFor([&] { return controls().midiStatusText->text() != "MIDI: Disconnected"; }, 2000);
    showMidiStatus(midiStatusView(MidiAccess::Granted, {"Keys"}));
    addSlices();
    controls().zoom->setRealValue(4);
    controls().sensitivity->setRealValue(0.3);
    QApplication::processEvents();
    // Each name is compared with its own label first. The fixed texts after the loop then catch a
    // label and name that agree but are both out of date.
    for (QLabel* label : {controls().midiStatusText, controls().midiDeviceInfo, controls().sliceCount,
                          controls().zoomValue, controls().sensitivityValue}) {
        SCOPED_TRACE(label->objectName().toStdString());
        EXPECT_EQ(accessibleName(label), label->text());
    }
    EXPECT_EQ(accessibleName(controls().midiStatusText), "MIDI: Connected");
    EXPECT_EQ(accessibleName(controls().sliceCount), "3");
    EXPECT_EQ(accessibleName(controls().zoomValue), "4.0");
    // The pitch of this slice was left as created, and its read-out shows that as no shift.
    EXPECT_EQ(accessibleName(entry(0)->sliderRow(0)->readout()), "0t");
}

}  // namespace
