#pragma once
// A dialog provider for tests: the user's answers are queued in advance and
// every request is recorded. Dialogs answer at once, on the caller's stack.
// A request with no queued answer fails the running test and is cancelled.
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "io/dialog_provider.h"

namespace norv::test {

class ScriptedDialogs : public DialogProvider {
public:
    struct SaveRequest {
        QString suggestedName;
        std::vector<FileFilter> filters;
    };

    // Answers, taken in order. A path of none means the user cancelled.
    std::deque<std::optional<QString>> savePaths;
    std::deque<std::optional<QString>> openPaths;
    std::deque<std::optional<QString>> folderPaths;
    std::deque<bool> answers;        // to confirm's questions
    std::deque<bool> yesNoAnswers;   // true: Yes
    // What happens while a question waits for its answer (a real box runs the
    // event loop meanwhile, and timers fire).
    std::function<void()> whileAsking;

    // What was asked and shown.
    std::vector<SaveRequest> saveRequests;
    std::vector<std::vector<FileFilter>> openRequests;
    std::vector<QString> folderRequests;  // their titles
    std::vector<QString> notices;
    std::vector<QString> questions;       // confirm's
    std::vector<QString> yesNoQuestions;

    void chooseSavePath(const QString& suggestedName, const std::vector<FileFilter>& filters,
                        PathChosen done) override;
    void chooseOpenPath(const std::vector<FileFilter>& filters, PathChosen done) override;
    void chooseFolder(const QString& title, PathChosen done) override;
    void showNotice(const QString& text) override;
    bool askQuestion(const QString& question) override;
    bool askYesNo(const QString& question) override;

private:
    bool answerQuestion(const QString& question, std::vector<QString>& asked, std::deque<bool>& queue);
};

// Installs a ScriptedDialogs for the lifetime of the object and restores the
// previous provider afterwards.
class ScopedScriptedDialogs {
public:
    ScopedScriptedDialogs();
    ~ScopedScriptedDialogs();
    ScopedScriptedDialogs(const ScopedScriptedDialogs&) = delete;
    ScopedScriptedDialogs& operator=(const ScopedScriptedDialogs&) = delete;

    ScriptedDialogs* operator->() { return dialogs_; }
    ScriptedDialogs& operator*() { return *dialogs_; }

private:
    ScriptedDialogs* dialogs_;
    std::unique_ptr<DialogProvider> previous_;
};

}  // namespace norv::test
