#pragma once
// Dialogs for benches: every save and folder dialog answers at once with a
// folder or a file in it, the open dialog with "open.zip" there; every
// question is answered yes and notices are dropped.
#include <QString>

#include <utility>
#include <vector>

#include "io/dialog_provider.h"

namespace norv::bench {

class BenchDialogs : public DialogProvider {
public:
    explicit BenchDialogs(QString folder) : folder_(std::move(folder)) {}
    void chooseSavePath(const QString& name, const std::vector<FileFilter>&, PathChosen done) override {
        done(folder_ + "/" + name);
    }
    void chooseOpenPath(const std::vector<FileFilter>&, PathChosen done) override { done(folder_ + "/open.zip"); }
    void chooseFolder(const QString&, PathChosen done) override { done(folder_); }
    void showNotice(const QString&) override {}
    bool askQuestion(const QString&) override { return true; }
    bool askYesNo(const QString&) override { return true; }

private:
    QString folder_;
};

}  // namespace norv::bench
