/*
 * Runs a restyle at once for a visible widget, or parks it in a child object that filters the
 * widget's events and runs it at the next Show. The widget owns that child, so a restyle still
 * held goes with it.
 */
#include "widgets/restyle_when_shown.h"

#include <QEvent>
#include <QWidget>

namespace norv {
namespace {

constexpr const char* kPendingName = "norvPendingRestyle";

// Holds a hidden widget's restyle until the widget shows.
class PendingRestyle : public QObject {
public:
    explicit PendingRestyle(QWidget* widget) : QObject(widget) {
        setObjectName(kPendingName);
        widget->installEventFilter(this);
    }

    void hold(std::function<void()> restyle) { restyle_ = std::move(restyle); }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        // Emptied before the call, so a Show caused by the restyle itself cannot run it twice.
        if (event->type() == QEvent::Show && restyle_) std::exchange(restyle_, nullptr)();
        return false;
    }

private:
    std::function<void()> restyle_;
};

}  // namespace

void restyleWhenShown(QWidget* widget, std::function<void()> restyle) {
    auto* pending = widget->findChild<PendingRestyle*>(kPendingName, Qt::FindDirectChildrenOnly);
    if (widget->isVisible()) {
        if (pending) pending->hold(nullptr);
        restyle();
        return;
    }
    if (!pending) pending = new PendingRestyle(widget);
    pending->hold(std::move(restyle));
}

}  // namespace norv
