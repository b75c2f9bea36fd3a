/*
 * Builds the rack's widgets and carries values between them and state.effects in both directions.
 * The builders record each widget in parts, through which the later functions find it again. A
 * user's change goes from the control's signal into edit, whose function writes state.effects; a
 * change of bypass, reverb switch or reverb mix also refreshes the reverb send inside that edit.
 * The other way, presentEffects copies the settings onto the controls. Knobs are set there through
 * calls that emit no valueChanged, so showing a value does not write it back.
 */
#include "effects/rack/effects_rack.h"

#include "audio/output_stage.h"
#include "effects/effects_ahead.h"
#include "effects/rack/footswitch.h"
#include "effects/rack/knob.h"
#include "effects/rack/led.h"
#include "effects/rack/mode_selector.h"
#include "effects/rack/pedal.h"
#include "model/history.h"
#include "model/state.h"
#include "widgets/follow_changes.h"
#include "widgets/fonts.h"
#include "widgets/widget_helpers.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QPointer>
#include <QStyle>

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <tuple>
#include <type_traits>
#include <vector>

namespace norv {
namespace {

// One row of the pedal table. effectName is the key handed to flipEffect and pedalLampLit, and
// toggleEffect compares it with "reverb", so a renamed key has to change in all of those places.
// ledId doubles as the lamp's object name and as what toggleEffect matches to find the lamp.
struct EffectPedal {
    const char* slotName;  // the column the pedal stands in
    const char* effectName;
    const char* ledId;
    PedalLook look;
    std::optional<KnobId> leftKnob;  // none: the reverb mode selector
    KnobId rightKnob;
};

constexpr std::size_t kEffectPedals = 4;
// Taken from the type knobSpecs() returns, so the arrays in RackParts grow with the knob table.
constexpr std::size_t kKnobs = std::tuple_size_v<std::decay_t<decltype(knobSpecs())>>;

// The row order is the left-to-right order of the columns and also the index into parts.lamps: the
// reverb is row 3, so its lamp is lamps[3].
const std::array<EffectPedal, kEffectPedals>& effectPedals() {
    static const std::array<EffectPedal, kEffectPedals> pedals{{
        {"compPedal", "compressor", "compToggle",
         {"Comp", QColor("#4a3563"), QColor("#2d1f3d"), QColor("#d4b4ed"), true,
          {QColor("#e0c4ff"), QColor("#c084fc"), QColor(192, 132, 252, 204)}},
         KnobId::CompRatio, KnobId::CompMix},
        {"decimPedal", "decimator", "decimToggle",
         {"Bits", QColor("#2a4d2a"), QColor("#1a3520"), QColor("#bbf7d0"), true,
          {QColor("#86efac"), QColor("#22c55e"), QColor(34, 197, 94, 204)}},
         KnobId::DecimBits, KnobId::DecimMix},
        {"overPedal", "overdrive", "overToggle",
         {"Drive", QColor("#7c3a1f"), QColor("#4d1f0e"), QColor("#fed7aa"), true,
          {QColor("#fdba74"), QColor("#f97316"), QColor(249, 115, 22, 204)}},
         KnobId::OverDrive, KnobId::OverMix},
        {"reverbPedal", "reverb", "reverbToggle",
         {"Reverb", QColor("#1e3a5f"), QColor("#0f2240"), QColor("#bfdbfe"), true,
          {QColor("#93c5fd"), QColor("#3b82f6"), QColor(59, 130, 246, 204)}},
         std::nullopt, KnobId::ReverbMix},
    }};
    return pedals;
}

const PedalLook kBypassLook{"Bypass", QColor("#3a3f4a"), QColor("#1a1f2a"), QColor("#d4d4d8"), false, {}};

// Holds the 42 px knob with 2 px to spare. Every column uses the same height, so value rows and
// captions line up whatever control stands above them.
constexpr int kControlRowHeight = 44;
constexpr int kEffectsRackHeight = 170;

// The parts of the rack of the window that exists now, held as they are
// built; each goes null when its widget is destroyed.
struct RackParts {
    QPointer<QWidget> rack;
    std::array<QPointer<Knob>, kKnobs> knobs;  // by KnobId
    std::array<QPointer<QLabel>, kKnobs> knobDisplays;  // by KnobId
    std::array<QPointer<Led>, kEffectPedals> lamps;  // as effectPedals()
    QPointer<QComboBox> reverbMode;
    QPointer<QCheckBox> bypass;
};

RackParts parts;

// Used as an array index without a range check: the KnobId values have to run from 0 to kKnobs −
// 1.
std::size_t knobIndex(KnobId id) { return static_cast<std::size_t>(id); }

// The pedal's own colours for its labels and selector, whatever the theme.
QString pedalStyleSheet(const PedalLook& look) {
    const QString title = look.titleColour.name();
    // Set on the pedal, the sheet reaches all its descendants, and the role property that
    // pedalLabel sets picks the rule. %2, the monospaced family, is used twice; the four-argument
    // arg fills all the places in one pass.
    return QStringLiteral(
               "QLabel { background: transparent; color: %1; }"
               "QLabel[role=\"knobValue\"] { color: #f4f4f5; font-family: \"%2\"; font-size: 12px; }"
               "QLabel[role=\"knobUnit\"] { font-family: \"%2\"; font-size: 11px; }"
               "QLabel[role=\"knobCaption\"] { font-size: 9px; font-weight: bold; }"
               "QComboBox QAbstractItemView { background: %3; color: %1; selection-background-color: %4; }")
        .arg(title, monoFontFamily(), look.bodyBottom.name(), look.lamp.rim.name());
}

// The label has no parent yet; the layout it is added to gives it one. An empty name leaves the
// object unnamed, as for captions and units.
QLabel* pedalLabel(const QString& name, const QString& text, const char* role) {
    auto* label = new QLabel(text);
    if (!name.isEmpty()) label->setObjectName(name);
    label->setProperty("role", role);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

QLabel* captionLabel(const QString& text) {
    auto* caption = pedalLabel({}, text, "knobCaption");
    QFont font = caption->font();
    // Capitals come from the font alone: text() still returns the caption as it was written.
    font.setCapitalization(QFont::AllUppercase);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.8);
    caption->setFont(font);
    return caption;
}

// A control over its value row and its caption, centred in its column.
QWidget* controlColumn(QWidget* control, QWidget* valueRow, const QString& caption) {
    auto* column = new QWidget;
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    auto* controlBox = new QWidget;
    controlBox->setFixedHeight(kControlRowHeight);
    auto* controlLayout = new QHBoxLayout(controlBox);
    controlLayout->setContentsMargins(0, 0, 0, 0);
    controlLayout->addWidget(control, 0, Qt::AlignCenter);
    layout->addWidget(controlBox);
    layout->addWidget(valueRow);
    layout->addWidget(captionLabel(caption));
    return column;
}

// The knob's value display with its fixed "%" where it has one.
QWidget* valueRow(const KnobSpec& spec) {
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(1);
    // This stretch and the one at the end centre the number and its "%" as a pair, so the unit
    // stays beside the number as its width changes.
    layout->addStretch(1);
    auto* display = pedalLabel(spec.displayName, QString::fromStdString(knobDisplayText(spec.id, spec.start)), "knobValue");
    parts.knobDisplays[knobIndex(spec.id)] = display;
    layout->addWidget(display);
    if (spec.percent) layout->addWidget(pedalLabel({}, "%", "knobUnit"));
    layout->addStretch(1);
    return row;
}

QWidget* knobColumn(KnobId id, QColor accent) {
    const KnobSpec& spec = knobSpec(id);
    auto* knob = new Knob(spec, accent);
    parts.knobs[knobIndex(id)] = knob;
    return controlColumn(knob, valueRow(spec), spec.caption);
}

QWidget* reverbModeColumn(QColor textColour) {
    auto* mode = new ModeSelector(textColour);
    mode->setObjectName("reverbMode");
    parts.reverbMode = mode;
    mode->setAccessibleName("Reverb Mode");
    mode->addItem("Short", static_cast<int>(ReverbMode::Short));
    mode->addItem("Long", static_cast<int>(ReverbMode::Long));
    // Connected after the items are added: the first item moves the current index from −1 to 0 and
    // emits this signal, which would otherwise record an edit while the rack is being built.
    QObject::connect(mode, &QComboBox::currentIndexChanged, mode, [mode] {
        // The mode is read from the item's data, not its index, so the items can be reordered
        // without changing what a choice means. presentEffects looks the item up by the same data.
        const auto chosen = static_cast<ReverbMode>(mode->currentData().toInt());
        edit("Change reverb mode", [chosen] { state.effects.reverb.mode = chosen; }, {EditScope::None});
    });
    // An empty value row keeps the caption level with the knob's.
    auto* blank = pedalLabel({}, " ", "knobValue");
    return controlColumn(mode, blank, "Mode");
}

// Puts `pedal` into the window's column, filling it.
void placePedal(QFrame* slot, Pedal* pedal) {
    slot->setProperty("role", "pedal");  // the pedal draws itself: no slot background
    // A style sheet rule that selects on a property is not evaluated again when the property
    // changes; taking the style off and putting it back applies the new role.
    slot->style()->unpolish(slot);
    slot->style()->polish(slot);
    auto* layout = new QVBoxLayout(slot);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(pedal);
    pedal->setStyleSheet(pedalStyleSheet(pedal->look()));
}

void buildEffectPedal(std::size_t index, QFrame* slot) {
    const EffectPedal& def = effectPedals()[index];
    auto* pedal = new Pedal(def.look);
    Led* led = pedal->lamp();
    parts.lamps[index] = led;
    led->setObjectName(def.ledId);
    led->setAccessibleName(def.look.title + " on");
    // Set before the handler below is connected, so the starting value cannot reach toggleEffect.
    led->setLit(true);
    const std::string effectName = def.effectName;
    const QString ledId = def.ledId;
    // A flip of the lamp, by a click or by assistive technology, is a request:
    // the lamp goes back and toggleEffect decides what it shows.
    QObject::connect(led, &Led::toggled, led, [led, effectName, ledId](bool lit) {
        // `lit` is the state after the flip. A lit lamp clicked gives false: it is relit here,
        // then toggleEffect flips the effect and darkens it. Where flipEffect refuses, the lamp
        // simply stays as it was before the click.
        led->setLit(!lit);
        toggleEffect(effectName, ledId);
    });

    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    row->addWidget(def.leftKnob ? knobColumn(*def.leftKnob, def.look.lamp.rim) : reverbModeColumn(def.look.titleColour), 1);
    row->addWidget(knobColumn(def.rightKnob, def.look.lamp.rim), 1);
    pedal->contentLayout()->addStretch(1);
    pedal->contentLayout()->addLayout(row);
    pedal->contentLayout()->addStretch(1);
    placePedal(slot, pedal);
}

void buildBypassPedal(QFrame* slot) {
    auto* pedal = new Pedal(kBypassLook);
    auto* bypass = new QCheckBox(pedal);  // the bypass control; the footswitch shows it
    bypass->setObjectName("effectsBypass");
    parts.bypass = bypass;
    bypass->setAccessibleName("Bypass");
    bypass->hide();
    auto* footswitch = new Footswitch;
    footswitch->setObjectName("bypassFootswitch");
    footswitch->setAccessibleName("Bypass");
    // Toggled, not clicked: the accessible Toggle action flips the switch
    // without a click.
    QObject::connect(footswitch, &Footswitch::toggled, bypass, &QCheckBox::setChecked);
    // The two buttons drive each other, and the loop ends because setChecked emits nothing when
    // the state is unchanged. A click checks the footswitch, which checks this box; setting the
    // footswitch again is then a no-op and the edit runs once. A change that starts at the box, as
    // in presentEffects, turns the footswitch the same way.
    QObject::connect(bypass, &QCheckBox::toggled, footswitch, [footswitch](bool on) {
        footswitch->setChecked(on);
        edit("Bypass", [on] { applyBypassChange(on); }, {EditScope::None});
    });
    pedal->contentLayout()->addStretch(1);
    pedal->contentLayout()->addWidget(footswitch, 0, Qt::AlignHCenter);
    pedal->contentLayout()->addStretch(1);
    placePedal(slot, pedal);
}

void showKnobValue(const KnobSpec& spec, double controlValue) {
    if (QLabel* display = parts.knobDisplays[knobIndex(spec.id)])
        display->setText(QString::fromStdString(knobDisplayText(spec.id, controlValue)));
}

// One turn of a knob, press to release or a burst of steps, is one step.
void knobChanged(KnobId id, double controlValue) {
    const KnobSpec& spec = knobSpec(id);
    edit(std::string("Change ") + spec.accessibleName, [&] {
        writeKnobSetting(state.effects, id, controlValue);
        if (id == KnobId::ReverbMix) updateReverbMix(state.effects);
    }, {EditScope::None, spec.name});
    showKnobValue(spec, controlValue);
}

// The opacity effect is created on the first call, belongs to the rack from then on, and is found
// again through graphicsEffect(). Without a rack nothing happens.
void setRackDimmed(bool dimmed) {
    QWidget* r = parts.rack;
    if (!r) return;
    auto* dim = qobject_cast<QGraphicsOpacityEffect*>(r->graphicsEffect());
    if (!dim) {
        dim = new QGraphicsOpacityEffect;
        r->setGraphicsEffect(dim);
    }
    dim->setOpacity(dimmed ? 0.5 : 1.0);
    // At full opacity the rack is drawn directly, not through the effect.
    dim->setEnabled(dimmed);
}

}  // namespace

Knob* findKnob(KnobId id) { return parts.knobs[knobIndex(id)]; }

// `flipped` is read straight after edit, so this relies on edit running the function before it
// returns. When nothing was flipped, the lamps are left alone.
void toggleEffect(const std::string& effectName, const QString& ledId) {
    bool flipped = false;
    edit("Switch " + effectName, [&] {
        flipped = flipEffect(state.effects, effectName);
        if (flipped && effectName == "reverb") updateReverbMix(state.effects);
    }, {EditScope::None});
    if (!flipped) return;
    for (std::size_t i = 0; i < effectPedals().size(); ++i)
        if (Led* led = parts.lamps[i]; led && ledId == effectPedals()[i].ledId) led->setLit(!led->isLit());
}

// Works every lamp out afresh from the settings, where toggleEffect only inverts the one it is
// given. This is what brings the lamps back when the bypass goes off.
void updateEffectsPedalLEDs() {
    for (std::size_t i = 0; i < effectPedals().size(); ++i)
        if (Led* led = parts.lamps[i]) led->setLit(pedalLampLit(state.effects, effectPedals()[i].effectName));
}

void applyBypassChange(bool bypass) {
    // Written first: the reverb send and the lamp rule below both read it from state.effects.
    state.effects.bypass = bypass;
    setRackDimmed(bypass);
    updateReverbMix(state.effects);  // bypass on: the dry sound whole; off: the send law again
    updateEffectsPedalLEDs();
}

void setKnobsFromControls() {
    for (const KnobSpec& spec : knobSpecs())
        if (Knob* knob = findKnob(spec.id)) knob->setFromControl();
}

void presentEffects() {
    for (const KnobSpec& spec : knobSpecs())
        if (Knob* knob = findKnob(spec.id)) {
            // setValue changes only the control's value, rounded to its step and held in range;
            // setFromControl then turns the knob to it. The read-out takes knob->value() so that
            // it shows the adjusted number.
            knob->setValue(knobControlValue(state.effects, spec.id));
            knob->setFromControl();
            showKnobValue(spec, knob->value());
        }
    if (QComboBox* mode = parts.reverbMode)
        mode->setCurrentIndex(mode->findData(static_cast<int>(state.effects.reverb.mode)));
    if (QCheckBox* bypass = parts.bypass) bypass->setChecked(state.effects.bypass);
    // Called even though setChecked may have led here already: an unchanged bypass emits no
    // signal, yet the lamps and the reverb send can still differ under the new settings.
    applyBypassChange(state.effects.bypass);
}

QWidget* buildEffectsRack() {
    auto* built = makeContainer("effectsRack", nullptr, true, 8);
    built->setFixedHeight(kEffectsRackHeight);
    const auto addSlot = [built](const char* name) {
        auto* slot = new QFrame;
        slot->setObjectName(name);
        setRole(slot, "pedalSlot");
        // Relies on makeContainer having given the container a box layout. The equal stretch of 1
        // makes the columns equally wide.
        static_cast<QBoxLayout*>(built->layout())->addWidget(slot, 1);
        return slot;
    };
    std::array<QFrame*, kEffectPedals> effectSlots;
    for (std::size_t i = 0; i < effectSlots.size(); ++i) effectSlots[i] = addSlot(effectPedals()[i].slotName);
    QFrame* bypassSlot = addSlot("bypassPedal");
    // Has to come before the pedals are built, because their builders store into parts. Cleared
    // afterwards, findKnob would return null and initKnobs would skip every knob.
    parts = RackParts{};
    parts.rack = built;
    installKnobAccessibility();
    for (std::size_t i = 0; i < effectSlots.size(); ++i) buildEffectPedal(i, effectSlots[i]);
    buildBypassPedal(bypassSlot);
    // Needs the knobs to exist already, and is where their valueChanged is connected to
    // knobChanged: without this call a turned knob would leave state.effects untouched.
    initKnobs();
    followChanges(built, {Change::Effects}, [](Change) { presentEffects(); });
    measureEffectsAheadAfterEdits(built);
    return built;
}

void initKnobs() {
    for (const KnobSpec& spec : knobSpecs()) {
        Knob* knob = findKnob(spec.id);
        if (!knob) continue;
        // Drops every earlier connection of this signal, so a repeated initKnobs does not make one
        // turn call knobChanged twice.
        QObject::disconnect(knob, &Knob::valueChanged, nullptr, nullptr);
        const KnobId id = spec.id;
        QObject::connect(knob, &Knob::valueChanged, knob, [id](double value) { knobChanged(id, value); });
        // Moves the knob without emitting valueChanged: the start value is shown, but
        // state.effects is not written.
        knob->setValue(spec.start);
        knob->setFromControl();
        showKnobValue(spec, spec.start);
    }
}

}  // namespace norv
