#pragma once
// The host's own file dialogs and message boxes. Dialogs are shown without
// blocking the caller: each request gets its own dialog, and timers and sound
// go on while it is up.
#include "io/dialog_provider.h"

class QWidget;

namespace norv {

// The window every dialog and notice belongs to (the main window): they stay
// up as long as it does, whichever window was active when they were asked for.
void setDialogParent(QWidget* window);

class NativeDialogs : public DialogProvider {
public:
    void chooseSavePath(const QString& suggestedName, const std::vector<FileFilter>& filters,
                        PathChosen done) override;
    void chooseOpenPath(const std::vector<FileFilter>& filters, PathChosen done) override;
    void chooseFolder(const QString& title, PathChosen done) override;
    void showNotice(const QString& text) override;
    bool askQuestion(const QString& question) override;
    bool askYesNo(const QString& question) override;
};

}  // namespace norv
