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

std::vector<QMessageBox*> visibleMessageBoxes() {
    std::vector<QMessageBox*> boxes;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) boxes.push_back(box);
    return boxes;
}

// Answers the next modal message box with `button` (or closes it when null),
// polling until it appears; gives up after a deadline so the test cannot hang.
void answerNextQuestion(std::optional<QMessageBox::StandardButton> button, QString* seenText) {
    auto* timer = new QTimer;
    auto* clock = new QElapsedTimer;
    clock->start();
    QObject::connect(timer, &QTimer::timeout, [=] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box && clock->elapsed() < 5000) return;
        timer->stop();
        timer->deleteLater();
        delete clock;
        if (!box) return;
        *seenText = box->text();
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
    texts.sort();
    EXPECT_EQ(texts, (QStringList{"Erro ao guardar o ficheiro: first", "second"}));
    for (auto* box : boxes) box->close();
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
    delete fileDialog;
    auto boxes = visibleMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0]->parentWidget(), &mainWindow);
    EXPECT_EQ(boxes[0]->text(), "Erro ao abrir o ficheiro: gone");
    setDialogParent(nullptr);
    delete boxes[0];
}

TEST(NativeQuestions, OnlyThePositiveAnswerIsTrue) {
    struct Case {
        std::optional<QMessageBox::StandardButton> button;
        bool expected;
    };
    for (const Case& c : {Case{QMessageBox::Ok, true}, Case{QMessageBox::Cancel, false}, Case{std::nullopt, false}}) {
        NativeDialogs dialogs;
        QString seen;
        answerNextQuestion(c.button, &seen);
        EXPECT_EQ(dialogs.askQuestion("Clear all slices?"), c.expected);
        EXPECT_EQ(seen, "Clear all slices?");
    }
}
