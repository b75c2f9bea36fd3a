#include "io/native_dialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>

namespace norv {
namespace {

const QString kTitle = QStringLiteral("Norv");

void showFileDialog(QFileDialog* dialog, const std::vector<FileFilter>& filters,
                    DialogProvider::PathChosen done) {
    QStringList nameFilters;
    for (const FileFilter& f : filters) nameFilters << nameFilterText(f);
    dialog->setNameFilters(nameFilters);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(dialog, &QDialog::finished, dialog, [dialog, done = std::move(done)](int result) {
        const QStringList files = dialog->selectedFiles();
        if (result == QDialog::Accepted && !files.isEmpty())
            done(files.first());
        else
            done(std::nullopt);
    });
    dialog->open();
}

}  // namespace

void NativeDialogs::chooseSavePath(const QString& suggestedName, const std::vector<FileFilter>& filters,
                                   PathChosen done) {
    auto* dialog = new QFileDialog(QApplication::activeWindow());
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->selectFile(suggestedName);
    showFileDialog(dialog, filters, std::move(done));
}

void NativeDialogs::chooseOpenPath(const std::vector<FileFilter>& filters, PathChosen done) {
    auto* dialog = new QFileDialog(QApplication::activeWindow());
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setFileMode(QFileDialog::ExistingFile);
    showFileDialog(dialog, filters, std::move(done));
}

void NativeDialogs::showNotice(const QString& text) {
    auto* box = new QMessageBox(QMessageBox::Information, kTitle, text, QMessageBox::Ok,
                                QApplication::activeWindow());
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::NonModal);
    box->show();
}

bool NativeDialogs::askQuestion(const QString& question) {
    QMessageBox box(QMessageBox::Question, kTitle, question, QMessageBox::Ok | QMessageBox::Cancel,
                    QApplication::activeWindow());
    box.setEscapeButton(QMessageBox::Cancel);
    return box.exec() == QMessageBox::Ok;
}

}  // namespace norv
