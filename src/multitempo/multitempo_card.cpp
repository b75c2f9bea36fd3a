/*
 * Shows one multi-tempo slot as a card and writes the user's changes back to the record. bind
 * fills the card from a slot with the control signals blocked; a change by the user fires those
 * signals, whose handlers look the slot up again by position_ and refresh the read-out. Slider
 * changes go through editSlot and the edit history, while the switch writes its flag directly. No
 * slot pointer is kept between calls, so a card can be bound to another position at any time.
 */
#include "multitempo/multitempo_card.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QSignalBlocker>
#include <QSlider>

#include <algorithm>
#include <cmath>
#include <string>

#include "model/changes.h"
#include "model/history.h"
#include "model/note_names.h"
#include "model/state.h"
#include "multitempo/multitempo_slots.h"
#include "multitempo/multitempo_switch.h"
#include "multitempo/multitempo_timeline.h"
#include "widgets/theme.h"
#include "widgets/widget_helpers.h"

namespace norv {

namespace {

constexpr int kLeftBorder = 4;
constexpr double kRadius = 8;
constexpr int kShadeAlpha = 0x15;
constexpr double kLitBrightness = 1.3;

QColor brighter(const QColor& c, double factor) {
    // Channels are capped at full: 0.9 * 1.3 = 1.17 becomes 1. Alpha is left alone, so a
    // translucent shade stays as translucent when lit.
    auto channel = [factor](double v) { return std::min(1.0, v * factor); };
    return QColor::fromRgbF(channel(c.redF()), channel(c.greenF()), channel(c.blueF()), c.alphaF());
}

QSlider* makeCardSlider(int minimum, int maximum) {
    auto* slider = new QSlider(Qt::Horizontal);
    slider->setRange(minimum, maximum);
    slider->setSingleStep(1);
    slider->setPageStep(10);
    return slider;
}

// A caption at the left and its read-out at the right.
QWidget* captionRow(const QString& caption, QLabel* readout) {
    auto* row = makeContainer({}, nullptr, true, 8);
    auto* layout = static_cast<QBoxLayout*>(row->layout());
    layout->addWidget(makeLabel({}, caption, "sliceCaption"));
    layout->addStretch(1);
    layout->addWidget(readout);
    return row;
}

// Looked up afresh for each use, since the slot vector can be replaced or grow and a stored
// pointer would then dangle. The result may be null, which callers test.
MultiTempoSlot* slotOf(int position) { return multiTempoSlotAt(state.multiTempoSlices, position); }

}  // namespace

MultiTempoCard::MultiTempoCard(QWidget* parent)
    : QWidget(parent), title_(makeLabel({}, {}, "sliceName")), note_(makeLabel({}, {})),
      switch_(new MultiTempoSwitch), switchLabel_(makeLabel({}, "Off", "sliceCaption")),
      bpmValue_(makeLabel({}, {}, "sliceReadout")), bpm_(makeCardSlider(kMultiTempoMinBpm, kMultiTempoMaxBpm)),
      volumeValue_(makeLabel({}, {}, "sliceReadout")), volume_(makeCardSlider(0, 100)) {
    setFixedSize(kWidth, kHeight);
    setAttribute(Qt::WA_StyledBackground, false);
    setRole(note_, "multiTempoNote");

    auto* column = new QVBoxLayout(this);
    // The left margin is widened by the painted border, so the contents keep 16 px clear of it.
    column->setContentsMargins(16 + kLeftBorder, 12, 16, 12);
    column->setSpacing(6);
    column->addWidget(title_);
    column->addWidget(note_);
    auto* switchRow = makeContainer({}, nullptr, true, 8);
    switchRow->layout()->addWidget(switch_);
    switchRow->layout()->addWidget(switchLabel_);
    static_cast<QBoxLayout*>(switchRow->layout())->addStretch(1);
    column->addWidget(switchRow);
    column->addWidget(captionRow("BPM", bpmValue_));
    column->addWidget(bpm_);
    column->addWidget(captionRow("Volume", volumeValue_));
    column->addWidget(volume_);
    column->addStretch(1);

    // Each control writes the slot of the position the card shows when it is used.
    connect(switch_, &QAbstractButton::toggled, this, [this](bool on) {
        // Written without edit(): whether a slot plays is run-time state that a project value does
        // not hold, so there is nothing here for a history step to restore.
        if (MultiTempoSlot* slot = slotOf(position_)) slot->isPlaying = on;
        showSwitch(on);
    });
    connect(bpm_, &QSlider::valueChanged, this, [this](int bpm) {
        editSlot("Change loop BPM", "bpm", [bpm](MultiTempoSlot& slot) { slot.bpm = bpm; });
        showBpm(bpm);
    });
    connect(volume_, &QSlider::valueChanged, this, [this](int volume) {
        editSlot("Change loop volume", "volume", [volume](MultiTempoSlot& slot) { slot.volume = volume; });
        showVolume(volume);
    });
}

void MultiTempoCard::editSlot(const char* name, const char* control,
                              const std::function<void(MultiTempoSlot&)>& change) const {
    // The key joins position and control, such as "loop 3 bpm", so the steps of one slider's drag
    // are told apart from those of another slider or another card.
    const std::string gesture = "loop " + std::to_string(position_) + ' ' + control;
    // The callback takes `change` by reference, so it has to run before editSlot returns.
    edit(name, [this, &change] {
        if (MultiTempoSlot* slot = slotOf(position_)) change(*slot);
        // EditScope::None fits because multi-tempo settings belong to neither the slices nor the
        // scenes; a change here that also touched those would need a wider scope.
        announce(Change::MultiTempoSlot);
    }, {EditScope::None, gesture});
}

void MultiTempoCard::bind(int position, const MultiTempoSlot& slot) {
    // These texts and the colour depend on the position alone, so rebinding to the same position
    // skips them. position_ starts at -1, which makes the first bind to a real position fill them
    // in.
    if (position != position_) {
        position_ = position;
        const QString name = QString("Slice %1").arg(position);
        setAccessibleName(name);
        title_->setText(QString("Slice #%1").arg(position));
        note_->setText(QString::fromStdString(getNoteName(RunState::noteOffset + position)));
        note_->setStyleSheet(QString("color: %1;").arg(QString::fromStdString(sliceColor(position))));
        switch_->setAccessibleName(name + " on");
        bpm_->setAccessibleName(name + " BPM");
        volume_->setAccessibleName(name + " volume");
        update();
    }
    // Without the blockers, setting the controls would run their handlers and write back to the
    // record: a slot at 120.4 BPM would be rounded to 120 and pass through edit() merely by being
    // shown.
    const QSignalBlocker blockSwitch(switch_), blockBpm(bpm_), blockVolume(volume_);
    switch_->setChecked(slot.isPlaying);
    showSwitch(slot.isPlaying);
    // lround has no defined result for NaN or infinity, so such a tempo shows as 120. The slot
    // itself is not changed.
    bpm_->setValue(static_cast<int>(std::lround(std::isfinite(slot.bpm) ? slot.bpm : 120)));
    // Read back from the slider, which holds values to its range, so the number matches the
    // handle. It is set by hand because the blocked signal cannot do it.
    showBpm(bpm_->value());
    volume_->setValue(static_cast<int>(std::lround(std::isfinite(slot.volume) ? slot.volume : 100)));
    showVolume(volume_->value());
}

void MultiTempoCard::setLit(bool lit) {
    // The grid repeats this call on each animation frame, so an unchanged state must not cause a
    // repaint.
    if (lit == lit_) return;
    lit_ = lit;
    update();
}

void MultiTempoCard::showSwitch(bool on) {
    switchLabel_->setText(on ? "On" : "Off");
    switch_->update();
}

void MultiTempoCard::showBpm(int bpm) { bpmValue_->setText(QString::number(bpm)); }

void MultiTempoCard::showVolume(int volume) { volumeValue_->setText(QString("%1%").arg(volume)); }

void MultiTempoCard::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double factor = lit_ ? kLitBrightness : 1.0;
    // A card not yet bound has position -1 and is painted in the colour of position 0.
    const QColor sliceColour(QString::fromStdString(sliceColor(std::max(position_, 0))));
    QColor shadeFrom = sliceColour;
    shadeFrom.setAlpha(kShadeAlpha);
    const QColor edge = lit_ ? themeColor(Token::Brand) : sliceColour;

    // Inset by half a pixel so that the 1 px outline falls on whole pixels and stays inside the
    // widget.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath outline;
    outline.addRoundedRect(box, kRadius, kRadius);
    QLinearGradient shade(box.topLeft(), box.topRight());
    shade.setColorAt(0, brighter(shadeFrom, factor));
    shade.setColorAt(1, brighter(themeColor(Token::Bg3), factor));
    p.fillPath(outline, shade);

    p.save();
    // The clip rounds the strip's left corners to match the outline. It is undone before the
    // outline is drawn, as it would cut away the outer half of that line.
    p.setClipPath(outline);
    p.fillRect(QRectF(0, 0, kLeftBorder, height()), brighter(edge, factor));
    p.restore();
    p.setPen(QPen(lit_ ? themeColor(Token::Brand) : themeColor(Token::Stroke1), 1));
    p.setBrush(Qt::NoBrush);
    p.drawPath(outline);
}

}  // namespace norv
