/*
 * Shows a WorkProgress by polling it: a timer calls follow, which copies the fraction onto the
 * bar, and "Cancel" only passes a request to that shared object. Nothing here closes the window
 * when the work ends; that is left to the code that opened it.
 */
#include "widgets/progress_window.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

#include "widgets/background_work.h"
#include "widgets/widget_helpers.h"

namespace norv {
namespace {

constexpr int kBarSteps = 1000;
constexpr int kPollMs = 50;

}  // namespace

ProgressWindow::ProgressWindow(const QString& title, bool cancellable, std::shared_ptr<WorkProgress> progress,
                               QWidget* parent)
    : QDialog(parent), progress_(std::move(progress)), bar_(new QProgressBar), poll_(new QTimer(this)) {
    setObjectName("workProgress");
    setWindowTitle(title);
    // close() also deletes the window, so it must be made with new, and a plain pointer to it
    // dangles afterwards.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowModality(Qt::NonModal);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(makeLabel("workProgressTitle", title));
    bar_->setObjectName("workProgressBar");
    bar_->setAccessibleName(title);
    bar_->setTextVisible(false);
    bar_->setMinimumWidth(280);
    layout->addWidget(bar_);
    if (cancellable) {
        cancel_ = makeButton("workCancel", "Cancel");
        connect(cancel_, &QPushButton::clicked, this, [this] {
            progress_->requestCancel();
            cancel_->setEnabled(false);
        });
        layout->addWidget(cancel_, 0, Qt::AlignRight);
    }
    // Closing the window is no answer: the work goes on and the window comes back.
    setWindowFlag(Qt::WindowCloseButtonHint, false);
    connect(poll_, &QTimer::timeout, this, &ProgressWindow::follow);
    poll_->start(kPollMs);
    follow();
}

void ProgressWindow::follow() {
    const std::optional<double> done = progress_->fraction();
    if (!done) {
        // Equal bounds of 0 make Qt draw its busy indicator; the first known fraction brings the
        // real range back.
        bar_->setRange(0, 0);
        return;
    }
    bar_->setRange(0, kBarSteps);
    // Rounded to the nearest step: 0.1237 becomes 124 of 1000.
    bar_->setValue(static_cast<int>(std::lround(*done * kBarSteps)));
}

}  // namespace norv
