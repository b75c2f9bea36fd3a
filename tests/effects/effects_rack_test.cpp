/*
 * Drives the effects rack the way a user would, with pointer, wheel, keys and accessibility calls,
 * and checks that each action reaches the shared state. One change shows up in several places: the
 * setting in state.effects, the knob's display and angle, the lamps, and for the reverb the two
 * send gains of the output stage. Bypass cuts across all of this, because it darkens the lamps and
 * dries the sends while the stored settings survive. Most expected values follow from a drag of
 * 150 pixels covering a knob's full range.
 */
#include <QAccessible>
#include <QAccessibleValueInterface>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGraphicsOpacityEffect>

#include <gtest/gtest.h>

#include "audio/engine/nodes/gain_node.h"
#include "audio/output_stage.h"
#include "effects/rack/footswitch.h"
#include "effects/rack/led.h"
#include "rack_fixture.h"
#include "support/accessible_actions.h"

using namespace norv;
using norv::test::RackTest;

namespace {

// Object names of the four effect lamps, in pedal order; the tests look the widgets up by these
// strings.
const char* const kLeds[] = {"compToggle", "decimToggle", "overToggle", "reverbToggle"};

// An effect that is absent and one that is present but disabled both count as undimmed, so callers
// can compare with 1.0 in either case.
double rackOpacity(const test::WindowControls& ui) {
    auto* dim = qobject_cast<QGraphicsOpacityEffect*>(ui.effectsRack->graphicsEffect());
    return dim && dim->isEnabled() ? dim->opacity() : 1.0;
}

}  // namespace

TEST_F(RackTest, StartsWithTheStartValuesAndEveryLampLit) {
    const std::pair<KnobId, const char*> displays[] = {
        {KnobId::CompRatio, "1.0"}, {KnobId::CompMix, "0"},   {KnobId::DecimBits, "16"}, {KnobId::DecimMix, "0"},
        {KnobId::OverDrive, "0"},   {KnobId::OverMix, "0"},   {KnobId::ReverbMix, "0"},
    };
    for (auto [id, text] : displays) {
        EXPECT_EQ(display(id), text) << knobSpec(id).name;
        EXPECT_EQ(knob(id)->value(), knobSpec(id).start);
        // A knob sweeps 270 degrees, from -135 at its minimum to 135 at its maximum. The bit depth
        // starts at its maximum of 16, the others at their minimum.
        EXPECT_DOUBLE_EQ(knob(id)->angleDegrees(), id == KnobId::DecimBits ? 135 : -135);
    }
    for (const char* led : kLeds) EXPECT_TRUE(control<Led>(led)->isLit()) << led;
    EXPECT_EQ(control<QComboBox>("reverbMode")->currentText(), "Short");
    EXPECT_FALSE(control<QCheckBox>("effectsBypass")->isChecked());
    EXPECT_EQ(control<Footswitch>("bypassFootswitch")->text(), "ON");
    EXPECT_EQ(rackOpacity(controls()), 1.0);
    EXPECT_EQ(state.effects, Effects{});
}

TEST_F(RackTest, FivePedalsInEqualColumns170PixelsHigh) {
    const test::WindowControls ui = controls();
    QFrame* columns[] = {ui.compPedal, ui.decimPedal, ui.overPedal, ui.reverbPedal, ui.bypassPedal};
    for (QFrame* slot : columns) {
        EXPECT_EQ(slot->height(), 170) << slot->objectName().toStdString();
        // The columns may differ by a pixel, since the available width need not divide evenly by
        // five.
        EXPECT_NEAR(slot->width(), ui.compPedal->width(), 1);
        ASSERT_FALSE(slot->children().isEmpty());
    }
    // The lamp sits 8 px from the top and 24 px from the right edge.
    auto* led = control<Led>("compToggle");
    // lampRect() is in the lamp widget's own coordinates, so it is moved into the pedal's before
    // measuring.
    const QRect lamp = led->lampRect().translated(led->mapTo(ui.compPedal, QPoint()));
    EXPECT_EQ(lamp.top(), 8);
    // QRect::right() is the last column inside the rectangle, so one is added to get the edge that
    // the 24 pixels are measured from.
    EXPECT_EQ(ui.compPedal->width() - (lamp.right() + 1), 24);
    EXPECT_EQ(lamp.width(), 10);
    EXPECT_EQ(control<Footswitch>("bypassFootswitch")->size(), QSize(60, 60));
}

TEST_F(RackTest, DraggingUpCoversTheRangeIn150PixelsAndContinuesOutsideTheKnob) {
    // 75 of 150 pixels is half the range: 50 on a scale of 0 to 100, and the middle of the sweep,
    // 0 degrees.
    dragKnob(KnobId::CompMix, 75);
    EXPECT_EQ(knob(KnobId::CompMix)->value(), 50);
    EXPECT_EQ(state.effects.compressor.mix, 50);
    EXPECT_EQ(display(KnobId::CompMix), "50");
    EXPECT_DOUBLE_EQ(knob(KnobId::CompMix)->angleDegrees(), 0);

    // Far past the knob, sideways and above the window: clamped at the top.
    dragKnob(KnobId::OverMix, 150);
    EXPECT_EQ(state.effects.overdrive.mix, 100);
    dragKnob(KnobId::OverDrive, 2000, 300);
    EXPECT_EQ(state.effects.overdrive.drive, 100);
    EXPECT_EQ(display(KnobId::OverDrive), "100");

    // A second drag starts from the knob's value; down lowers it.
    dragKnob(KnobId::CompMix, -30);
    EXPECT_EQ(state.effects.compressor.mix, 30);
}

TEST_F(RackTest, ADragShowsTheVerticalResizePointerUntilReleased) {
    const QPoint at = centreOf(knob(KnobId::DecimMix));
    QTest::mousePress(handle(), Qt::LeftButton, {}, at);
    // The next line dereferences this pointer, so a missing override cursor has to stop the test
    // here.
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::SizeVerCursor);
    // Only the vertical part counts: 15 pixels up give 10, and the 200 pixels sideways change
    // nothing.
    QTest::mouseMove(handle(), at + QPoint(-200, -15));
    EXPECT_EQ(state.effects.decimator.mix, 10);
    QTest::mouseRelease(handle(), Qt::LeftButton, {}, at + QPoint(-200, -15));
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    // Moves after the release change nothing.
    QTest::mouseMove(handle(), at + QPoint(0, -100));
    EXPECT_EQ(state.effects.decimator.mix, 10);
}

// A dialog or another window taking the activation mid-drag: the release
// will not come, so the drag ends there.
TEST_F(RackTest, ADragEndsWhenTheWindowLosesActivation) {
    window->activateWindow();
    // Activation arrives asynchronously from the window system. Without this wait, the later loss
    // of activation might have nothing to take away.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    Knob* mix = knob(KnobId::DecimMix);
    // The press is deliberately left without a release, so that only the loss of activation can
    // end the drag.
    QTest::mousePress(mix, Qt::LeftButton, {}, mix->rect().center());
    QWidget elsewhere;
    elsewhere.show();
    elsewhere.activateWindow();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window->isActiveWindow(); }, 1000));
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    // The move is built by hand with the left button still held and sent straight to the knob. A
    // drag that had survived would turn these 75 pixels up into a mix of 50.
    QMouseEvent move(QEvent::MouseMove, QPointF(mix->rect().center()) - QPointF(0, 75),
                     mix->mapToGlobal(QPointF(mix->rect().center()) - QPointF(0, 75)), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(mix, &move);
    EXPECT_EQ(state.effects.decimator.mix, 0) << "the knob still follows the pointer";
}

TEST_F(RackTest, RatioMovesInWholeStepsShownWithOneDecimal) {
    dragKnob(KnobId::CompRatio, 22);  // 22 px of 150 for a range of 7: 2.03
    EXPECT_EQ(display(KnobId::CompRatio), "2.0");
    EXPECT_EQ(state.effects.compressor.ratio, 2);
    // 30 pixels add 1.4, which takes the ratio from 2 to about 3.4, and that settles on the whole
    // step 3.
    dragKnob(KnobId::CompRatio, 30);
    EXPECT_EQ(display(KnobId::CompRatio), "3.0");
    EXPECT_EQ(state.effects.compressor.ratio, 3);
}

TEST_F(RackTest, ReverbMixIsShownAsZeroToHundredAndStoredAsHalf) {
    dragKnob(KnobId::ReverbMix, 150);
    EXPECT_EQ(display(KnobId::ReverbMix), "100");
    EXPECT_EQ(state.effects.reverb.mix, 50);
    // The knob works on the shown scale of 0 to 100, and rounding happens there, before halving.
    // That is why the stored value can be 18.5 although the display has whole numbers only.
    dragKnob(KnobId::ReverbMix, -95);  // 100 - 63.3 -> 37
    EXPECT_EQ(display(KnobId::ReverbMix), "37");
    EXPECT_EQ(state.effects.reverb.mix, 18.5);
}

TEST_F(RackTest, DoubleClickSetsTheMinimum) {
    // The double click goes to the minimum, not to the start value: this knob starts at 16 and
    // ends at 2.
    QTest::mouseDClick(handle(), Qt::LeftButton, {}, centreOf(knob(KnobId::DecimBits)));
    EXPECT_EQ(state.effects.decimator.bits, 2);
    EXPECT_EQ(display(KnobId::DecimBits), "2");
    EXPECT_DOUBLE_EQ(knob(KnobId::DecimBits)->angleDegrees(), -135);
    // A double click contains presses, and a press starts a drag, so the drag's cursor must not be
    // left behind.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    // Moves the mix to 40 first, because at its starting value of 0 a reset would not be visible.
    dragKnob(KnobId::CompMix, 60);
    QTest::mouseDClick(handle(), Qt::LeftButton, {}, centreOf(knob(KnobId::CompMix)));
    EXPECT_EQ(state.effects.compressor.mix, 0);
}

TEST_F(RackTest, WheelStepsEveryKnobAndIsNotConsumed) {
    // Starts in the middle of the range, so that a step either way is not hidden by clamping.
    dragKnob(KnobId::DecimMix, 75);
    ASSERT_EQ(state.effects.decimator.mix, 50);
    // The helper's true result stands for an event the knob acted on but left unaccepted, so it
    // can travel on to the window.
    EXPECT_TRUE(wheel(knob(KnobId::DecimMix), {120, 0})) << "the window's wheel navigation must see it";
    EXPECT_EQ(state.effects.decimator.mix, 49) << "a horizontal turn lowers";
    EXPECT_TRUE(wheel(knob(KnobId::DecimMix), {0, 120}));
    EXPECT_EQ(state.effects.decimator.mix, 50);
    EXPECT_TRUE(wheel(knob(KnobId::DecimMix), {0, -120}));
    EXPECT_EQ(state.effects.decimator.mix, 49);
    EXPECT_EQ(display(KnobId::DecimMix), "49");

    // The small ranges turn by a whole step.
    wheel(knob(KnobId::CompRatio), {0, 120});
    EXPECT_EQ(state.effects.compressor.ratio, 2);
    EXPECT_EQ(display(KnobId::CompRatio), "2.0");
    wheel(knob(KnobId::DecimBits), {0, -120});
    EXPECT_EQ(state.effects.decimator.bits, 15);
}

// A lamp or the footswitch flipped by a click or by the accessible Toggle
// action does the same.
enum class Flip { Click, AccessibleToggle };

// Runs each test body once per way of flipping, so the pointer and the accessible action are held
// to the same results.
class RackFlipTest : public RackTest, public ::testing::WithParamInterface<Flip> {
protected:
    void flip(QWidget* w) {
        if (GetParam() == Flip::Click) click(w);
        else test::doAccessibleAction(w);
    }
};

INSTANTIATE_TEST_SUITE_P(ClickOrAssistiveTechnology, RackFlipTest,
                         ::testing::Values(Flip::Click, Flip::AccessibleToggle),
                         [](const auto& info) { return info.param == Flip::Click ? "Click" : "AccessibleToggle"; });

TEST_P(RackFlipTest, LampsFlipTheirEffectUnlessBypassed) {
    // One effect is switched off before the bypass, so that the end of the test can tell restored
    // lamps from lamps that are simply all lit.
    flip(control("overToggle"));
    EXPECT_FALSE(state.effects.overdrive.enabled);
    EXPECT_FALSE(control<Led>("overToggle")->isLit());
    EXPECT_TRUE(state.effects.compressor.enabled);

    flip(control("bypassFootswitch"));
    ASSERT_TRUE(state.effects.bypass);
    EXPECT_TRUE(control<QCheckBox>("effectsBypass")->isChecked());
    EXPECT_EQ(rackOpacity(controls()), 0.5);
    for (const char* led : kLeds) EXPECT_FALSE(control<Led>(led)->isLit()) << led;

    // Copied after the bypass went on, so the comparison covers the bypass flag as well as the
    // four enabled flags.
    const Effects before = state.effects;
    for (const char* led : kLeds) flip(control(led));
    EXPECT_EQ(state.effects, before) << "lamps do nothing while bypassed";
    for (const char* led : kLeds) EXPECT_FALSE(control<Led>(led)->isLit()) << led;

    flip(control("bypassFootswitch"));
    EXPECT_FALSE(state.effects.bypass);
    EXPECT_EQ(rackOpacity(controls()), 1.0);
    // The lamps show the stored flags again. Had the flips during bypass been remembered, the
    // pattern would be reversed, with only the overdrive lamp lit.
    for (const char* led : kLeds) EXPECT_EQ(control<Led>(led)->isLit(), std::string(led) != "overToggle") << led;
}

// What the rack does to the two sends of the output stage: the wet send is
// mix / 100 of the stored mix, the dry send the rest; with the reverb off or
// the rack bypassed the wet send is 0 and the dry send 1.
TEST_F(RackTest, SendGainsFollowTheRack) {
    const OutputStage& stage = outputStage();
    // Both nodes are dereferenced by the lambda below, so the test stops here if either is absent.
    ASSERT_TRUE(stage.reverbWetGainNode && stage.reverbDryGainNode);
    auto sends = [&] {
        return std::pair{stage.reverbWetGainNode->gain().value(), stage.reverbDryGainNode->gain().value()};
    };
    using Sends = std::pair<float, float>;

    dragKnob(KnobId::ReverbMix, 150);  // stored 50
    EXPECT_EQ(sends(), (Sends{0.5f, 0.5f}));
    dragKnob(KnobId::ReverbMix, -95);  // 37: stored 18.5
    // The pairs are compared exactly, not within a tolerance: 18.5 / 100 has to come out as the
    // same float as 0.185f, and the dry share as 0.815f.
    EXPECT_EQ(sends(), (Sends{0.185f, 0.815f}));

    click(control("reverbToggle"));
    EXPECT_EQ(sends(), (Sends{0.0f, 1.0f})) << "reverb off";
    click(control("reverbToggle"));
    // Switching the reverb off left the stored mix alone, so the earlier sends return without
    // another turn of the knob.
    EXPECT_EQ(sends(), (Sends{0.185f, 0.815f})) << "reverb on again";

    click(control("bypassFootswitch"));
    EXPECT_EQ(sends(), (Sends{0.0f, 1.0f})) << "bypassed";
    // The full upward drag clamps at 100 and stores 50 although nothing is audible yet; the sends
    // pick it up only when the bypass ends.
    dragKnob(KnobId::ReverbMix, 150);
    EXPECT_EQ(state.effects.reverb.mix, 50);
    EXPECT_EQ(sends(), (Sends{0.0f, 1.0f})) << "the knob writes the setting, the sends stay dry";
    click(control("bypassFootswitch"));
    EXPECT_EQ(sends(), (Sends{0.5f, 0.5f})) << "bypass off: the send law again";
}

TEST_F(RackTest, WhileBypassedKnobsAndModeStillWriteTheSettings) {
    // Knobs and the mode box differ from the lamps here: lamps ignore input while bypassed, these
    // keep writing.
    click(control("bypassFootswitch"));
    dragKnob(KnobId::CompMix, 75);
    control<QComboBox>("reverbMode")->setCurrentIndex(1);
    EXPECT_EQ(state.effects.compressor.mix, 50);
    EXPECT_EQ(state.effects.reverb.mode, ReverbMode::Long);
    // Writing a setting must not lift the bypass as a side effect.
    EXPECT_TRUE(state.effects.bypass);
    control<QComboBox>("reverbMode")->setCurrentIndex(0);
    EXPECT_EQ(state.effects.reverb.mode, ReverbMode::Short);
}

TEST_F(RackTest, FootswitchLooksPressedOnlyWhileHeld) {
    auto* footswitch = control<Footswitch>("bypassFootswitch");
    QTest::mousePress(handle(), Qt::LeftButton, {}, centreOf(footswitch));
    EXPECT_TRUE(footswitch->isDown());
    EXPECT_FALSE(state.effects.bypass) << "the click counts at the release";
    QTest::mouseRelease(handle(), Qt::LeftButton, {}, centreOf(footswitch));
    // Looking pressed and being checked are separate: after the release the switch is up again,
    // yet stays checked for as long as the bypass is on.
    EXPECT_FALSE(footswitch->isDown());
    EXPECT_TRUE(state.effects.bypass);
    EXPECT_TRUE(footswitch->isChecked());
    // The caption does not follow the state; it read the same before the bypass was switched on.
    EXPECT_EQ(footswitch->text(), "ON");
}

TEST_F(RackTest, FocusedKnobsTurnWithArrowPageHomeAndEndKeys) {
    // Key events depend on focus, and focus needs an active window, so the test activates the
    // window and waits for it.
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    Knob* mix = knob(KnobId::OverMix);
    mix->setFocus(Qt::TabFocusReason);
    // Each number is the running value after that key, so the order matters: arrows move by 1,
    // page keys by 10, and the final Down shows that the minimum holds.
    const std::pair<Qt::Key, double> keys[] = {{Qt::Key_Up, 1},    {Qt::Key_Right, 2},  {Qt::Key_PageUp, 12},
                                               {Qt::Key_Down, 11}, {Qt::Key_End, 100},  {Qt::Key_PageDown, 90},
                                               {Qt::Key_Left, 89}, {Qt::Key_Home, 0},   {Qt::Key_Down, 0}};
    for (auto [key, expected] : keys) {
        QTest::keyClick(mix, key);
        EXPECT_EQ(state.effects.overdrive.mix, expected) << QKeySequence(key).toString().toStdString();
    }
    EXPECT_EQ(display(KnobId::OverMix), "0");

    Knob* ratio = knob(KnobId::CompRatio);
    ratio->setFocus(Qt::TabFocusReason);
    QTest::keyClick(ratio, Qt::Key_Up);
    EXPECT_EQ(state.effects.compressor.ratio, 2);
    // On this short range a page key moves by one whole step, the same as an arrow, not by 10.
    QTest::keyClick(ratio, Qt::Key_PageUp);
    EXPECT_EQ(state.effects.compressor.ratio, 3);
    EXPECT_EQ(display(KnobId::CompRatio), "3.0");
}

TEST_F(RackTest, KnobsFollowTheirControlsWhenAskedWithoutADrag) {
    Knob* ratio = knob(KnobId::CompRatio);
    Knob* mix = knob(KnobId::OverMix);
    // The control's value and the knob's turned position are two separate numbers. setValue
    // changes the first, and setKnobsFromControls() later brings the second into line.
    ratio->setValue(3.4);
    mix->setValue(40);
    EXPECT_EQ(ratio->knobValue(), 1) << "setting the control alone does not turn the knob";
    EXPECT_EQ(state.effects, Effects{}) << "nor does it write a setting";

    setKnobsFromControls();
    // 3.4 is taken over as it stands, without the whole steps a drag would settle on. The angle is
    // its share of the range from 1 to 8, which is 2.4 / 7 of the sweep.
    EXPECT_DOUBLE_EQ(ratio->knobValue(), 3.4);
    EXPECT_DOUBLE_EQ(ratio->angleDegrees(), -135 + 270 * 2.4 / 7);
    EXPECT_DOUBLE_EQ(mix->angleDegrees(), -135 + 270 * 0.4);
    // Later turns start from there.
    wheel(mix, {0, 120});
    // Counting on from 40 gives 41; a knob still at its old position would have given 1.
    EXPECT_EQ(state.effects.overdrive.mix, 41);
}

TEST_F(RackTest, KnobsAreValueControlsForAssistiveTechnology) {
    for (const KnobSpec& spec : knobSpecs()) {
        SCOPED_TRACE(spec.name);
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(knob(spec.id));
        ASSERT_NE(iface, nullptr);
        EXPECT_EQ(iface->text(QAccessible::Name), spec.accessibleName);
        QAccessibleValueInterface* value = iface->valueInterface();
        ASSERT_NE(value, nullptr);
        EXPECT_EQ(value->minimumValue().toDouble(), spec.minimum);
        EXPECT_EQ(value->maximumValue().toDouble(), spec.maximum);
        EXPECT_EQ(value->currentValue().toDouble(), spec.start);
    }
    // Setting a value there is a change on the knob: clamped, quantised, written.
    QAccessibleValueInterface* mix = QAccessible::queryAccessibleInterface(knob(KnobId::ReverbMix))->valueInterface();
    mix->setCurrentValue(37.2);
    // 37.2 is rounded to 37 on the shown scale and then halved for storage.
    EXPECT_EQ(state.effects.reverb.mix, 18.5);
    EXPECT_EQ(display(KnobId::ReverbMix), "37");
    // Assistive technology reads back the shown value, not the stored half.
    EXPECT_EQ(mix->currentValue().toDouble(), 37);
    EXPECT_DOUBLE_EQ(knob(KnobId::ReverbMix)->knobValue(), 37);
    // 20 lies beyond the maximum, so it is clamped to 8.
    QAccessible::queryAccessibleInterface(knob(KnobId::CompRatio))->valueInterface()->setCurrentValue(20);
    EXPECT_EQ(state.effects.compressor.ratio, 8);
    EXPECT_EQ(display(KnobId::CompRatio), "8.0");
}

TEST_F(RackTest, LampsFootswitchAndModeAreNamedForAssistiveTechnology) {
    const std::pair<const char*, const char*> toggles[] = {{"compToggle", "Comp on"},
                                                           {"decimToggle", "Bits on"},
                                                           {"overToggle", "Drive on"},
                                                           {"reverbToggle", "Reverb on"},
                                                           {"bypassFootswitch", "Bypass"}};
    for (auto [name, accessibleName] : toggles) {
        SCOPED_TRACE(name);
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(control(name));
        ASSERT_NE(iface, nullptr);
        EXPECT_EQ(iface->text(QAccessible::Name), accessibleName);
        EXPECT_TRUE(iface->state().checkable);
    }
    // The checked state mirrors the start settings: effects on, bypass off.
    EXPECT_TRUE(QAccessible::queryAccessibleInterface(control("compToggle"))->state().checked);
    EXPECT_FALSE(QAccessible::queryAccessibleInterface(control("bypassFootswitch"))->state().checked);
    // (On Linux a combo box reports its current text as its accessible name
    // and its own name through the label relation, so the property is read.)
    EXPECT_EQ(control("reverbMode")->accessibleName(), "Reverb Mode");
}
