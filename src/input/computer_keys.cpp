#include "input/computer_keys.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTextEdit>
#include <QTimer>
#include <QWidget>

#include "audio/voices.h"
#include "model/state.h"
#include "input/key_layout.h"
#include "input/note_dispatcher.h"
#include "input/onscreen_keyboard.h"
#include "sequencer/sequencer_hooks.h"

namespace norv {

namespace {
constexpr int kKeyVelocity = 127;

bool sliceKeyCounts(int position) { return position < static_cast<int>(state.slices.size()); }

// A control that takes typed characters as text (the tempo field among them),
// or a part of one.
bool inTextField(const QWidget* widget, const QWidget* window) {
    for (; widget && widget != window; widget = widget->parentWidget()) {
        if (qobject_cast<const QLineEdit*>(widget) || qobject_cast<const QAbstractSpinBox*>(widget) ||
            qobject_cast<const QTextEdit*>(widget) || qobject_cast<const QPlainTextEdit*>(widget))
            return true;
        if (auto* box = qobject_cast<const QComboBox*>(widget); box && box->isEditable()) return true;
    }
    return false;
}

// "1" to "8" without Ctrl, Alt or Meta: a scene.
bool isSceneDigit(const QString& character, Qt::KeyboardModifiers modifiers) {
    return character.size() == 1 && character >= "1" && character <= "8" &&
           !(modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
}
}  // namespace

SequencerShortcuts& sequencerShortcuts() {
    static SequencerShortcuts shortcuts{stopSequencer, queueScene, startSequencer, sequencerViewShown};
    return shortcuts;
}

QString typedCharacter(const QKeyEvent& event) {
    const QString text = event.text();
    if (text.size() == 1 && text.at(0).isPrint()) return text.toUpper();
    const int key = event.key();
    if (key >= 0x20 && key <= 0xff) return QString(QChar(key)).toUpper();
    return {};
}

ComputerKeys::ComputerKeys(QWidget* window) : QObject(window), window_(window) {
    qApp->installEventFilter(this);
}

bool ComputerKeys::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease: {
            auto* widget = qobject_cast<QWidget*>(watched);
            if (!widget || widget->window() != window_) return false;
            const auto& key = static_cast<const QKeyEvent&>(*event);
            if (seenBefore(key)) return last_.consumed;
            if (event->type() == QEvent::KeyPress) {
                last_.consumed = keyPress(key, inTextField(widget, window_)) || selectorWouldTake(widget, key);
            } else {
                keyRelease(key, inTextField(widget, window_));
                last_.consumed = false;
            }
            return last_.consumed;
        }
        case QEvent::ApplicationStateChange:
            if (watched == qApp && QGuiApplication::applicationState() != Qt::ApplicationActive) releaseHeldKeys();
            return false;
        case QEvent::WindowDeactivate:
            if (watched == window_) releaseHeldKeys();
            return false;
        default:
            return false;
    }
}

bool ComputerKeys::seenBefore(const QKeyEvent& event) {
    const Seen now{&event, event.type(), event.key(), event.isAutoRepeat(), last_.consumed};
    if (now.event == last_.event && now.type == last_.type && now.key == last_.key &&
        now.autoRepeat == last_.autoRepeat)
        return true;
    last_ = now;
    // The same address may be another event once control is back in the loop.
    QTimer::singleShot(0, this, [this, seen = now.event] {
        if (last_.event == seen) last_.event = nullptr;
    });
    return false;
}

// A selector with the focus would take a letter or a digit as the start of
// one of its entries ("S" for "Short"): the window's keys stay the window's.
bool ComputerKeys::selectorWouldTake(QWidget* focused, const QKeyEvent& event) {
    if (!qobject_cast<QComboBox*>(focused) || event.isAutoRepeat()) return false;
    const QString character = typedCharacter(event);
    return bindingPosition(character) || isSceneDigit(character, event.modifiers());
}

bool ComputerKeys::keyPress(const QKeyEvent& event, bool inTextField) {
    if (event.isAutoRepeat()) return false;
    if (event.key() == Qt::Key_Escape) {
        // The way out of any sound, also of a loop whose slice is gone: the
        // key keeps its ordinary effect on the focused control.
        stopAllSound();
        return false;
    }
    if (inTextField) return false;
    if (event.key() == Qt::Key_Space) return transportKey();
    const QString character = typedCharacter(event);
    if (isSceneDigit(character, event.modifiers())) {
        sequencerShortcuts().queueScene(character.at(0).digitValue() - 1);
        return false;
    }
    const auto position = bindingPosition(character);
    if (!position || !sliceKeyCounts(*position)) return false;
    heldKeys_[event.key()] = character;
    if (state.midiMode == MidiMode::Sampler) {
        if (const auto note = pianoNote(character)) handleVirtualMidiMessage(*note, kKeyVelocity);
    } else {
        handleVirtualMidiMessage(State::noteOffset + *position, kKeyVelocity);
        flashKeys(character);
    }
    return false;
}

bool ComputerKeys::transportKey() {
    SequencerShortcuts& sequencer = sequencerShortcuts();
    if (state.isSequencerPlaying)
        sequencer.stop();
    else if (sequencer.viewShown(window_))
        sequencer.start();
    else
        return false;  // the key keeps its ordinary effect on the focused control
    return true;
}

void ComputerKeys::keyRelease(const QKeyEvent& event, bool inTextField) {
    if (event.isAutoRepeat()) return;
    // The release names the key pressed, whatever the modifiers now make it type.
    const auto held = heldKeys_.find(event.key());
    if (held == heldKeys_.end() && inTextField) return;  // a character typed as text
    const QString character = held != heldKeys_.end() ? held->second : typedCharacter(event);
    if (held != heldKeys_.end()) heldKeys_.erase(held);
    releaseCharacter(character);
}

void ComputerKeys::releaseCharacter(const QString& character) {
    if (state.midiMode == MidiMode::Sampler) {
        if (const auto note = pianoNote(character)) handleVirtualMidiMessage(*note, 0);
        return;
    }
    const auto position = bindingPosition(character);
    if (position && sliceKeyCounts(*position)) handleVirtualMidiMessage(State::noteOffset + *position, 0);
}

void ComputerKeys::releaseHeldKeys() {
    last_.event = nullptr;
    const auto held = std::exchange(heldKeys_, {});
    for (const auto& [key, character] : held) releaseCharacter(character);
}

}  // namespace norv
