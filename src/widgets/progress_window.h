#pragma once
// The window that shows work in progress: its title, a bar (moving without
// an end while the amount is unknown) and, where the work can stop cleanly,
// "Cancel". It follows the progress it is given until it is closed.
#include <QDialog>

#include <memory>

class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;

namespace norv {

class WorkProgress;

class ProgressWindow : public QDialog {
    Q_OBJECT
public:
    ProgressWindow(const QString& title, bool cancellable, std::shared_ptr<WorkProgress> progress,
                   QWidget* parent);

private:
    void follow();

    std::shared_ptr<WorkProgress> progress_;
    QProgressBar* bar_;
    QPushButton* cancel_ = nullptr;
    QTimer* poll_;
};

}  // namespace norv
