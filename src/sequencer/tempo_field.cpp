/*
 * Keeps two things apart: the text in the field and the value of the spin box, which only accepted
 * text changes. Edits, commits and value changes leave as tempoTyped with the raw text. The
 * sequencer's tempo comes in through showTempo and showFollowedTempo, which hold signals back so
 * that a shown tempo is not sent out as a typed one.
 */
#include "sequencer/tempo_field.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QSignalBlocker>

#include "sequencer/scenes/pattern_editing.h"

namespace norv {

TempoField::TempoField(QWidget* parent) : QSpinBox(parent) {
    setObjectName("bpmInput");
    setAccessibleName("BPM");
    setRange(kMinBpm, kMaxBpm);
    setValue(120);
    setButtonSymbols(QAbstractSpinBox::NoButtons);
    setAlignment(Qt::AlignCenter);
    setFixedWidth(64);
    // textEdited comes from the user's keystrokes alone, not from setText; valueChanged adds the
    // arrow steps. One edit may emit the same text twice.
    connect(lineEdit(), &QLineEdit::textEdited, this, &TempoField::tempoTyped);
    connect(this, &QSpinBox::valueChanged, this, [this] { emit tempoTyped(lineEdit()->text()); });
    connect(this, &QAbstractSpinBox::editingFinished, this, [this] { emit tempoTyped(lineEdit()->text()); });
}

void TempoField::showTempo(int bpm, bool replaceTyped) {
    if (value() == bpm && !replaceTyped) return;  // what the user typed stays
    const QSignalBlocker quiet(this);
    setValue(bpm);
    if (!following_) lineEdit()->setText(QString::number(bpm));
}

void TempoField::showFollowedTempo(std::optional<double> bpm) {
    following_ = bpm.has_value();
    setReadOnly(following_);
    // With the line edit quiet, the spin box does not read "120.5" as an edit, so value() still
    // holds the sequencer's own tempo to return to.
    const QSignalBlocker quiet(lineEdit());
    lineEdit()->setText(bpm ? QString::number(*bpm, 'f', 1) : QString::number(value()));
}

// Digits only; a number out of range stays in the field while it is typed.
QValidator::State TempoField::validate(QString& text, int&) const {
    if (text.isEmpty()) return QValidator::Intermediate;
    for (QChar c : text)
        if (!c.isDigit()) return QValidator::Invalid;
    bool ok = false;
    // "120" is acceptable; "2", "301" and digits too long for an int are intermediate, so typing
    // can go on.
    const int bpm = text.toInt(&ok);
    return ok && bpm >= kMinBpm && bpm <= kMaxBpm ? QValidator::Acceptable : QValidator::Intermediate;
}

void TempoField::fixup(QString&) const {}

// With 120 accepted and "30" typed, the step writes "120" and "30" is put back quietly; the value
// stays 120.
template <typename Step>
void TempoField::keepingTypedText(Step step) {
    const QString typed = lineEdit()->text();
    step();
    if (lineEdit()->text() != typed) {
        const QSignalBlocker quiet(lineEdit());
        lineEdit()->setText(typed);
    }
}

void TempoField::focusOutEvent(QFocusEvent* event) {
    keepingTypedText([&] { QSpinBox::focusOutEvent(event); });
}

void TempoField::keyPressEvent(QKeyEvent* event) {
    const bool commit = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (!commit) return QSpinBox::keyPressEvent(event);
    keepingTypedText([&] { QSpinBox::keyPressEvent(event); });
    // Typing is done: the digits and Space are the window's keys again.
    keepingTypedText([&] { clearFocus(); });
}

void TempoField::showEvent(QShowEvent* event) {
    keepingTypedText([&] { QSpinBox::showEvent(event); });
}

void TempoField::hideEvent(QHideEvent* event) {
    keepingTypedText([&] { QSpinBox::hideEvent(event); });
}

}  // namespace norv
