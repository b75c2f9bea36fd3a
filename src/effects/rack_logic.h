#pragma once
// What the effects rack's controls do to the effect settings, apart from any
// widget: the knob table, knob arithmetic (angle, quantising, drag and wheel),
// the settings each control writes, the pedal switches and the bypass.
#include <array>
#include <string>
#include <string_view>

#include "model/state.h"

namespace norv {

enum class KnobId { CompRatio, CompMix, DecimBits, DecimMix, OverDrive, OverMix, ReverbMix };

struct KnobSpec {
    KnobId id;
    const char* name;            // the value control, "compRatio"
    const char* displayName;     // its value display, "compRatioVal"
    const char* caption;         // "Ratio"
    const char* accessibleName;  // "Comp Ratio"
    double minimum;
    double maximum;
    double start;
    double controlStep;  // what the value control accepts
    bool percent;        // a fixed "%" beside the display
};

// The seven knobs, left to right.
const std::array<KnobSpec, 7>& knobSpecs();
const KnobSpec& knobSpec(KnobId id);

// Knob values snap to whole numbers when the bounds are whole and more than 1
// apart, else to tenths.
double quantiseKnobValue(double value, double minimum, double maximum);
// Clamped to the bounds, then quantised.
double clampAndQuantise(const KnobSpec& spec, double value);

// Degrees clockwise from straight up: -135 at the minimum, +135 at the maximum.
double knobAngleDegrees(double value, double minimum, double maximum);

// Vertical drag: 150 px upward cover the whole range. startValue is the knob's
// own value when the drag began, y0 the pointer's height then, y its height
// now (screen coordinates, growing downward).
constexpr double kKnobDragRangePx = 150;
double knobDragValue(const KnobSpec& spec, double startValue, double y0, double y);

// One wheel event: up adds a step, anything else removes one. A step is a
// hundredth of the range, but never less than one quantum, so knobs with a
// small range (Ratio, Depth) move a whole step per event instead of being
// quantised back to where they were.
double knobWheelValue(const KnobSpec& spec, double value, bool wheelUp);

// The value display's text for a control value: "1.0" for the ratio, a whole
// number for the rest (the "%" is separate).
std::string knobDisplayText(KnobId id, double controlValue);

// Writes the setting a knob controls. The reverb mix is stored as half the
// control's value (0 to 50).
void writeKnobSetting(Effects& effects, KnobId id, double controlValue);

// A control value that shows a stored setting (the inverse of
// writeKnobSetting), for setting the controls after a project load.
double knobControlValue(const Effects& effects, KnobId id);

// Flips the switch of an effect ("compressor", "decimator", "overdrive" or
// "reverb") unless the bypass is on; false when nothing changed (bypass on,
// or an unknown effect).
bool flipEffect(Effects& effects, std::string_view effectName);

// The lamp rule: a pedal's lamp is lit when the bypass is off and its effect
// is enabled.
bool pedalLampLit(const Effects& effects, std::string_view effectName);

}  // namespace norv
