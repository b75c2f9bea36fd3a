/*
 * Checks message boxes by finding the real QMessageBox widgets through QApplication and reading or
 * clicking them. A notice returns at once, so its test looks for the box afterwards. A question
 * holds its caller until it is answered, so the answer has to be arranged first, by a timer that
 * fires while the box is waiting.
 */
#include "io/native_dialogs.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

using namespace norv;

namespace {

// Hidden boxes are left out, so one that is closed but not yet destroyed does not count.
std::vector<QMessageBox*> visibleMessageBoxes() {
    std::vector<QMessageBox*> boxes;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) boxes.push_back(box);
    return boxes;
}

// What a question box showed.
struct SeenBox {
    QString text;
    QMessageBox::StandardButtons buttons;
};

// Answers the next modal message box with `button` (or closes it when null),
// polling until it appears; gives up after a deadline so the test cannot hang.
void answerNextQuestion(std::optional<QMessageBox::StandardButton> button, SeenBox* seen) {
    // Both live on the heap because this function returns before the question is even asked; the
    // timer's last firing frees them.
    auto* timer = new QTimer;
    auto* clock = new QElapsedTimer;
    clock->start();
    // Captures copies of the pointers, so what `seen` points to must outlive the question.
    QObject::connect(timer, &QTimer::timeout, [=] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box && clock->elapsed() < 5000) return;
        // Stopped before the click, so the timer cannot fire again once the clock is deleted.
        timer->stop();
        timer->deleteLater();
        delete clock;
        // Past the deadline without a box, `seen` stays as it was.
        if (!box) return;
        *seen = {box->text(), box->standardButtons()};
        if (button)
            box->button(*button)->click();
        else
            box->reject();
    });
    timer->start(10);
}

}  // namespace

TEST(NativeNotices, DoNotWaitAndSeveralStayUpTogether) {
    NativeDialogs dialogs;
    dialogs.showNotice("Erro ao guardar o ficheiro: first");
    dialogs.showNotice("second");
    auto boxes = visibleMessageBoxes();
    ASSERT_EQ(boxes.size(), 2u);
    QStringList texts;
    for (auto* box : boxes) texts << box->text();
    // The order of topLevelWidgets() is not fixed, so the texts are sorted before they are
    // compared.
    texts.sort();
    EXPECT_EQ(texts, (QStringList{"Erro ao guardar o ficheiro: first", "second"}));
    for (auto* box : boxes) box->close();
    // Carries out deletions posted by closing, which would otherwise wait for an event loop.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(visibleMessageBoxes().empty());
}

TEST(NativeNotices, BelongToTheMainWindowNotToTheWindowThatWasActive) {
    QWidget mainWindow;
    mainWindow.show();
    setDialogParent(&mainWindow);
    auto* fileDialog = new QWidget;  // a dialog about to close, active when the notice comes
    fileDialog->show();
    fileDialog->activateWindow();
    NativeDialogs dialogs;
    dialogs.showNotice("Erro ao abrir o ficheiro: gone");
    // Deleting a widget deletes its children, so a notice owned by this window would vanish here
    // and the count below would be 0.
    delete fileDialog;
    auto boxes = visibleMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0]->parentWidget(), &mainWindow);
    EXPECT_EQ(boxes[0]->text(), "Erro ao abrir o ficheiro: gone");
    // Cleared while mainWindow still exists, so later tests are not left with a dangling parent.
    setDialogParent(nullptr);
    delete boxes[0];
}

TEST(NativeQuestions, OnlyThePositiveAnswerIsTrueAndEachKindShowsItsTwoButtons) {
    using Ask = bool (NativeDialogs::*)(const QString&);
    const QMessageBox::StandardButtons okCancel = QMessageBox::Ok | QMessageBox::Cancel;
    const QMessageBox::StandardButtons yesNo = QMessageBox::Yes | QMessageBox::No;
    struct Case {
        Ask ask;
        QMessageBox::StandardButtons shown;
        std::optional<QMessageBox::StandardButton> button;  // none: the box is closed
        bool expected;
    };
    const Case cases[] = {
        {&NativeDialogs::askQuestion, okCancel, QMessageBox::Ok, true},
        {&NativeDialogs::askQuestion, okCancel, QMessageBox::Cancel, false},
        {&NativeDialogs::askQuestion, okCancel, std::nullopt, false},
        {&NativeDialogs::askYesNo, yesNo, QMessageBox::Yes, true},
        {&NativeDialogs::askYesNo, yesNo, QMessageBox::No, false},
        {&NativeDialogs::askYesNo, yesNo, std::nullopt, false},
    };
    for (const Case& c : cases) {
        NativeDialogs dialogs;
        SeenBox seen;
        // Has to come before the question, which does not return until its box is answered.
        answerNextQuestion(c.button, &seen);
        EXPECT_EQ((dialogs.*c.ask)("Replace 2 existing files?"), c.expected);
        EXPECT_EQ(seen.text, "Replace 2 existing files?");
        EXPECT_EQ(seen.buttons, c.shown);
    }
}
