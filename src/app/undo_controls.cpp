/*
 * Ties the undo history to one window, in both directions. Clicks and shortcuts go out to undo()
 * and redo(); the hooks set by installUndo bring changes back as button states, tooltips, the
 * window title and sound that stops when its slices change. Step names, project name and unsaved
 * flag are asked for anew at each change, so the widgets keep no copy of the history.
 */
#include "app/undo_controls.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QKeySequence>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QShortcut>
#include <QTextEdit>
#include <QWidget>

#include "audio/engine/audio_buffer.h"
#include "audio/voices.h"
#include "audio/effects/slice_effects.h"
#include "io/log.h"
#include "io/project_files.h"
#include "model/history.h"
#include "model/state.h"
#include "widgets/widget_helpers.h"

namespace norv {
namespace {

QPushButton* historyButton(const QString& name, const QString& icon, const QString& accessibleName) {
    QPushButton* button = makeButton(name, icon, accessibleName);
    button->setFixedSize(32, 32);
    button->setFocusPolicy(Qt::TabFocus);
    setRole(button, "roundIcon");
    return button;
}

// Without a step the button is disabled and its tooltip is the bare verb; a step named "Trim"
// gives "Undo Trim".
void showStep(QPushButton* button, const char* verb, const std::optional<std::string>& step) {
    if (!button) return;
    button->setEnabled(step.has_value());
    button->setToolTip(step ? QString("%1 %2").arg(verb, QString::fromStdString(*step)) : QString(verb));
}

// A text field undoes its own typing.
bool textFieldEditing() {
    // With nothing focused the casts get null and return null, so the answer is false and the keys
    // reach the history.
    QWidget* focus = QApplication::focusWidget();
    return qobject_cast<QLineEdit*>(focus) || qobject_cast<QAbstractSpinBox*>(focus) ||
           qobject_cast<QTextEdit*>(focus) || qobject_cast<QPlainTextEdit*>(focus);
}

void addKeys(QWidget* window, std::initializer_list<QKeySequence> keys, bool (*step)()) {
    for (const QKeySequence& key : keys)
        QObject::connect(new QShortcut(key, window), &QShortcut::activated, window, [step] {
            if (!textFieldEditing()) step();
        });
}

// The slice list changed under the voices: none may go on playing a slice
// that is gone or became another.
void followWithSound(const ProjectValue& before, const ProjectValue& after) {
    // A changed effect setting alone drops the cached effects but lets the voices play on; a
    // changed sample or slice list does both.
    const bool slicesChanged = before.sample != after.sample || before.slices != after.slices;
    if (slicesChanged || before.effects != after.effects) invalidateSliceEffectsCache();
    if (slicesChanged) stopAllSound();
}

}  // namespace

UndoButtons buildUndoButtons() {
    return {historyButton("undoButton", "↶", "Undo"), historyButton("redoButton", "↷", "Redo")};
}

QString windowTitleFor(const QString& name, bool unsaved) {
    QString title = name.isEmpty() ? QString("Norv") : "Norv — " + name;
    if (unsaved) title += " •";
    return title;
}

void installUndo(QWidget* window, UndoButtons buttons) {
    QObject::connect(buttons.undo, &QPushButton::clicked, buttons.undo, [] { undo(); });
    QObject::connect(buttons.redo, &QPushButton::clicked, buttons.redo, [] { redo(); });
    addKeys(window, {QKeySequence(Qt::CTRL | Qt::Key_Z)}, &undo);
    addKeys(window, {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)}, &redo);

    HistoryHooks hooks;
    hooks.restored = followWithSound;
    hooks.pointerHeld = [] { return QApplication::mouseButtons() != Qt::NoButton; };
    hooks.log = [](const std::string& line) { logInfo(line); };
    hooks.sampleBytes = [](const engine::AudioBuffer& sample) {
        // Two channels of 1000 samples count as 2 * 1000 * 4 = 8000 bytes.
        return sample.numberOfChannels() * sample.length() * sizeof(float);
    };
    // A QPointer turns null when its widget is deleted, so a change reported after that skips the
    // widget instead of touching freed memory.
    hooks.changed = [window = QPointer<QWidget>(window), undoButton = QPointer<QPushButton>(buttons.undo),
                     redoButton = QPointer<QPushButton>(buttons.redo)] {
        showStep(undoButton, "Undo", undoStepName());
        showStep(redoButton, "Redo", redoStepName());
        if (window)
            window->setWindowTitle(windowTitleFor(projectName(), hasUnsavedChanges()));
    };
    // The hooks go in before the history starts, so they are already in place for whatever it
    // reports from then on.
    setHistoryHooks(std::move(hooks));
    keepHistoryOf(state);
}

}  // namespace norv
