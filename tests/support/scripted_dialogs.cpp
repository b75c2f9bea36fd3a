/*
 * Each request is first recorded, then answered from the front of its own queue before the call
 * returns. An empty queue fails the test and gives the cancelling answer, so the code under test
 * still runs on. ScopedScriptedDialogs swaps such a provider in and puts the former one back.
 */
#include "support/scripted_dialogs.h"

#include <gtest/gtest.h>

namespace norv::test {
namespace {

void answer(std::deque<std::optional<QString>>& queue, const char* what, const DialogProvider::PathChosen& done) {
    if (queue.empty()) {
        ADD_FAILURE() << "unexpected " << what << " dialog";
        return done(std::nullopt);
    }
    // Taken off the queue before done runs, since done may open the next dialog and must find the
    // next answer in front.
    const std::optional<QString> path = queue.front();
    queue.pop_front();
    done(path);
}

}  // namespace

void ScriptedDialogs::chooseSavePath(const QString& suggestedName, const std::vector<FileFilter>& filters,
                                     PathChosen done) {
    saveRequests.push_back({suggestedName, filters});
    answer(savePaths, "save", done);
}

void ScriptedDialogs::chooseOpenPath(const std::vector<FileFilter>& filters, PathChosen done) {
    openRequests.push_back(filters);
    answer(openPaths, "open", done);
}

void ScriptedDialogs::chooseFolder(const QString& title, PathChosen done) {
    folderRequests.push_back(title);
    answer(folderPaths, "folder", done);
}

void ScriptedDialogs::showNotice(const QString& text) { notices.push_back(text); }

bool ScriptedDialogs::askQuestion(const QString& question) { return answerQuestion(question, questions, answers); }

bool ScriptedDialogs::askYesNo(const QString& question) {
    return answerQuestion(question, yesNoQuestions, yesNoAnswers);
}

bool ScriptedDialogs::answerQuestion(const QString& question, std::vector<QString>& asked, std::deque<bool>& queue) {
    asked.push_back(question);
    // Runs before the queue is looked at, so the hook can see the recorded question and still
    // queue its answer.
    if (whileAsking) whileAsking();
    if (queue.empty()) {
        ADD_FAILURE() << "unexpected question: " << question.toStdString();
        return false;
    }
    const bool answer = queue.front();
    queue.pop_front();
    return answer;
}

ScopedScriptedDialogs::ScopedScriptedDialogs() {
    auto dialogs = std::make_unique<ScriptedDialogs>();
    // Ownership moves to the installed provider in the next step; this pointer is valid only while
    // that provider stays installed.
    dialogs_ = dialogs.get();
    previous_ = setDialogProvider(std::move(dialogs));
}

ScopedScriptedDialogs::~ScopedScriptedDialogs() { setDialogProvider(std::move(previous_)); }

}  // namespace norv::test
