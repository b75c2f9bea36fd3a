/*
 * Builds Qt file dialogs and message boxes on one shared parent window. Each chooser sets up a
 * QFileDialog and hands it to showFileDialog, which shows it, returns at once and later passes the
 * answer to the callback. The two questions instead wait in a nested event loop and return the
 * answer directly. A request made before setDialogParent gets no parent.
 */
#include "io/native_dialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QPointer>

namespace norv {
namespace {

const QString kTitle = QStringLiteral("Norv");

// The QPointer turns null when the window is destroyed, so a later request gets a dialog without a
// parent rather than a dangling pointer.
QPointer<QWidget>& dialogParent() {
    static QPointer<QWidget> parent;
    return parent;
}

void showFileDialog(QFileDialog* dialog, const std::vector<FileFilter>& filters,
                    DialogProvider::PathChosen done) {
    QStringList nameFilters;
    for (const FileFilter& f : filters) nameFilters << nameFilterText(f);
    if (!nameFilters.isEmpty()) dialog->setNameFilters(nameFilters);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // finished comes on accepting and on cancelling alike, so `done` is answered either way. With
    // the dialog as context, the connection ends when the dialog is deleted.
    QObject::connect(dialog, &QDialog::finished, dialog, [dialog, done = std::move(done)](int result) {
        const QStringList files = dialog->selectedFiles();
        if (result == QDialog::Accepted && !files.isEmpty())
            done(files.first());
        else
            done(std::nullopt);
    });
    dialog->open();
}

// A question box with the given buttons; true only when `positive` answers it.
bool ask(const QString& question, QMessageBox::StandardButton positive, QMessageBox::StandardButton negative) {
    QMessageBox box(QMessageBox::Question, kTitle, question, positive | negative, dialogParent());
    // Escape or closing the box thus counts as the negative answer.
    box.setEscapeButton(negative);
    return box.exec() == positive;
}

}  // namespace

void setDialogParent(QWidget* window) { dialogParent() = window; }

void NativeDialogs::chooseSavePath(const QString& suggestedName, const std::vector<FileFilter>& filters,
                                   PathChosen done) {
    auto* dialog = new QFileDialog(dialogParent());
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    // Qt adds this suffix when the typed name has none: with "wav" as the first extension, "song"
    // becomes "song.wav".
    if (!filters.empty() && !filters.front().extensions.isEmpty())
        dialog->setDefaultSuffix(filters.front().extensions.front());
    dialog->selectFile(suggestedName);
    showFileDialog(dialog, filters, std::move(done));
}

void NativeDialogs::chooseOpenPath(const std::vector<FileFilter>& filters, PathChosen done) {
    auto* dialog = new QFileDialog(dialogParent());
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setFileMode(QFileDialog::ExistingFile);
    showFileDialog(dialog, filters, std::move(done));
}

void NativeDialogs::chooseFolder(const QString& title, PathChosen done) {
    auto* dialog = new QFileDialog(dialogParent(), title);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setFileMode(QFileDialog::Directory);
    dialog->setOption(QFileDialog::ShowDirsOnly);
    showFileDialog(dialog, {}, std::move(done));
}

void NativeDialogs::showNotice(const QString& text) {
    auto* box = new QMessageBox(QMessageBox::Information, kTitle, text, QMessageBox::Ok,
                                dialogParent());
    box->setAttribute(Qt::WA_DeleteOnClose);
    // The other windows stay usable and show() returns before the notice is dismissed, so the box
    // lives on the heap and deletes itself on closing.
    box->setWindowModality(Qt::NonModal);
    box->show();
}

bool NativeDialogs::askQuestion(const QString& question) {
    return ask(question, QMessageBox::Ok, QMessageBox::Cancel);
}

bool NativeDialogs::askYesNo(const QString& question) { return ask(question, QMessageBox::Yes, QMessageBox::No); }

}  // namespace norv
