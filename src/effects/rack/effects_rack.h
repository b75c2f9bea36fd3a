#pragma once
// The effects rack of the editor view: four effect pedals (Comp, Bits, Drive,
// Reverb) and the bypass pedal, built into its five columns.
// Its controls write state.effects; when the settings are replaced
// (a project load announces Change::Effects) the rack shows them again.
#include <QString>

class QWidget;

#include <string>

#include "effects/rack_logic.h"

namespace norv {

class Knob;

// `effectsRack`: five equal columns, the pedals in them, the knobs at their
// start values.
QWidget* buildEffectsRack();

// Every knob back at its start value, its value display with it.
void initKnobs();

// Knobs, read-outs, mode, lamps, bypass, opacity and reverb send from
// state.effects.
void presentEffects();

// The knob of a setting in the current window, or null without a rack.
Knob* findKnob(KnobId id);

// A click on a pedal's lamp: ignored while the bypass is on; otherwise flips
// the effect ("compressor", "decimator", "overdrive" or "reverb") and the lamp
// named ledId.
void toggleEffect(const std::string& effectName, const QString& ledId);

// The lamp rule: every lamp dark while the bypass is on, otherwise each lit
// exactly when its effect is enabled.
void updateEffectsPedalLEDs();

// What a change of the bypass control does: writes state.effects.bypass, dims
// the whole rack to half opacity while it is on, sets the reverb send, and
// applies the lamp rule.
void applyBypassChange(bool bypass);

// Every knob takes its control's value as its own and turns to it (after the
// controls were set from restored settings).
void setKnobsFromControls();

}  // namespace norv
