#pragma once
// The host's dialogs and message boxes, behind one interface so that tests can
// script the user's answers. The application uses the native implementation;
// every file and message service reaches the user only through dialogProvider().
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "io/file_filters.h"

namespace norv {

class DialogProvider {
public:
    // The chosen full path, or none when the user cancelled.
    using PathChosen = std::function<void(std::optional<QString> path)>;

    virtual ~DialogProvider() = default;

    // Save dialog starting at `suggestedName`; answers later through `done`.
    virtual void chooseSavePath(const QString& suggestedName, const std::vector<FileFilter>& filters,
                                PathChosen done) = 0;
    // Open dialog for one existing file; answers later through `done`.
    virtual void chooseOpenPath(const std::vector<FileFilter>& filters, PathChosen done) = 0;

    // A dialog for one existing folder; answers later through `done`.
    virtual void chooseFolder(const QString& title, PathChosen done) = 0;
    // A notice with one closing button; returns at once, several may be up.
    virtual void showNotice(const QString& text) = 0;
    // A question with a positive and a negative button; waits for the answer.
    // Closing the box counts as negative.
    virtual bool askQuestion(const QString& question) = 0;
    // A question answered "Yes" or "No"; waits for the answer. Closing the
    // box counts as No.
    virtual bool askYesNo(const QString& question) = 0;
};

// The provider in use; the native one unless another was installed.
DialogProvider& dialogProvider();

// Installs `provider` (null restores the native one) and returns the previous.
std::unique_ptr<DialogProvider> setDialogProvider(std::unique_ptr<DialogProvider> provider);

}  // namespace norv
