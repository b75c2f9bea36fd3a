/*
 * Turns gestures on a knob into values, and values into effect settings and back. Drag and wheel
 * both pass through clampAndQuantise, so their results obey the bounds and steps of one constant
 * table. writeKnobSetting and knobControlValue translate between control values and stored
 * settings, and must be changed together. The pedal switches are looked up by name, and the bypass
 * overrides them without altering what is stored.
 */
#include "effects/rack_logic.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <stdexcept>

namespace norv {

// The rows must stay in the order of KnobId, because knobSpec uses the id as an index.
const std::array<KnobSpec, 7>& knobSpecs() {
    static const std::array<KnobSpec, 7> specs{{
        {KnobId::CompRatio, "compRatio", "compRatioVal", "Ratio", "Comp Ratio", 1, 8, 1, 0.1, false},
        {KnobId::CompMix, "compMix", "compMixVal", "Mix", "Comp Mix", 0, 100, 0, 1, true},
        {KnobId::DecimBits, "decimBits", "decimBitsVal", "Depth", "Bits Depth", 2, 16, 16, 1, false},
        {KnobId::DecimMix, "decimMix", "decimMixVal", "Mix", "Bits Mix", 0, 100, 0, 1, true},
        {KnobId::OverDrive, "overDrive", "overDriveVal", "Drive", "Drive Drive", 0, 100, 0, 1, true},
        {KnobId::OverMix, "overMix", "overMixVal", "Mix", "Drive Mix", 0, 100, 0, 1, true},
        {KnobId::ReverbMix, "reverbMix", "reverbMixVal", "Mix", "Reverb Mix", 0, 100, 0, 1, true},
    }};
    return specs;
}

const KnobSpec& knobSpec(KnobId id) { return knobSpecs()[static_cast<std::size_t>(id)]; }

namespace {

// Bounds of 1 and 8 give whole steps; bounds of 0 and 1 are whole but not more than 1 apart, so
// they give tenths.
bool wholeNumberSteps(double minimum, double maximum) {
    return minimum == std::floor(minimum) && maximum == std::floor(maximum) && maximum - minimum > 1;
}

double quantum(double minimum, double maximum) { return wholeNumberSteps(minimum, maximum) ? 1.0 : 0.1; }

}  // namespace

double quantiseKnobValue(double value, double minimum, double maximum) {
    if (wholeNumberSteps(minimum, maximum)) return std::round(value);
    return std::round(value * 10) / 10;
}

double clampAndQuantise(const KnobSpec& spec, double value) {
    // Clamping would let a NaN through, so it becomes the minimum; so does an infinity of either
    // sign.
    if (!std::isfinite(value)) value = spec.minimum;
    // Clamping comes first; with whole bounds, as in the table, rounding then cannot leave the
    // range.
    return quantiseKnobValue(std::clamp(value, spec.minimum, spec.maximum), spec.minimum, spec.maximum);
}

// The bounds must differ, or this divides by zero. On a range of 0 to 100, a value of 50 gives 0
// degrees, straight up.
double knobAngleDegrees(double value, double minimum, double maximum) {
    return -135.0 + 270.0 * (value - minimum) / (maximum - minimum);
}

double knobDragValue(const KnobSpec& spec, double startValue, double y0, double y) {
    const double range = spec.maximum - spec.minimum;
    // Working from the start of the drag keeps small movements from being lost to rounding: on
    // Ratio one pixel is only about 0.05. From 20 on a range of 0 to 100, moving up from y 200 to
    // 125 adds 50 and gives 70.
    return clampAndQuantise(spec, startValue + (y0 - y) * (range / kKnobDragRangePx));
}

double knobWheelValue(const KnobSpec& spec, double value, bool wheelUp) {
    // Ratio has a hundredth of 0.07, so its step becomes 1. At its maximum of 8, a turn upward
    // reaches 9 and is clamped back to 8.
    const double step = std::max((spec.maximum - spec.minimum) / 100, quantum(spec.minimum, spec.maximum));
    return clampAndQuantise(spec, wheelUp ? value + step : value - step);
}

std::string knobDisplayText(KnobId id, double controlValue) {
    char text[32];
    if (id == KnobId::CompRatio)
        std::snprintf(text, sizeof text, "%.1f", controlValue);
    else
        std::snprintf(text, sizeof text, "%.0f", std::round(controlValue));
    return text;
}

void writeKnobSetting(Effects& effects, KnobId id, double controlValue) {
    const double whole = std::round(controlValue);
    switch (id) {
        case KnobId::CompRatio: effects.compressor.ratio = controlValue; break;
        case KnobId::CompMix: effects.compressor.mix = whole; break;
        case KnobId::DecimBits: effects.decimator.bits = whole; break;
        case KnobId::DecimMix: effects.decimator.mix = whole; break;
        case KnobId::OverDrive: effects.overdrive.drive = whole; break;
        case KnobId::OverMix: effects.overdrive.mix = whole; break;
        // Not rounded, unlike the other mixes: a control at 75 gives 37.5, which knobControlValue
        // turns back into 75.
        case KnobId::ReverbMix: effects.reverb.mix = controlValue / 100 * 50; break;
    }
}

double knobControlValue(const Effects& effects, KnobId id) {
    switch (id) {
        case KnobId::CompRatio: return effects.compressor.ratio;
        case KnobId::CompMix: return effects.compressor.mix;
        case KnobId::DecimBits: return effects.decimator.bits;
        case KnobId::DecimMix: return effects.decimator.mix;
        case KnobId::OverDrive: return effects.overdrive.drive;
        case KnobId::OverMix: return effects.overdrive.mix;
        case KnobId::ReverbMix: return effects.reverb.mix / 50 * 100;
    }
    // Reached only by an id outside the enumeration, as every named knob returns above.
    throw std::logic_error("unknown knob");
}

namespace {

// The switch named effectName in effects (const or not), or null.
template <class E>
auto enabledFlag(E& effects, std::string_view effectName) -> decltype(&effects.compressor.enabled) {
    // Names must match exactly, including case. The pointer leads into the caller's effects, so it
    // is valid only as long as they are.
    if (effectName == "compressor") return &effects.compressor.enabled;
    if (effectName == "decimator") return &effects.decimator.enabled;
    if (effectName == "overdrive") return &effects.overdrive.enabled;
    if (effectName == "reverb") return &effects.reverb.enabled;
    return nullptr;
}

}  // namespace

bool flipEffect(Effects& effects, std::string_view effectName) {
    bool* enabled = enabledFlag(effects, effectName);
    // Both checks come before the pointer is used, since an unknown name gives null.
    if (effects.bypass || !enabled) return false;
    *enabled = !*enabled;
    return true;
}

bool pedalLampLit(const Effects& effects, std::string_view effectName) {
    const bool* enabled = enabledFlag(effects, effectName);
    // The bypass darkens every lamp but leaves the switches as they were, so the same lamps light
    // again when it goes off.
    return !effects.bypass && enabled && *enabled;
}

}  // namespace norv
