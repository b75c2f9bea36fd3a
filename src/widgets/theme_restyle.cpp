#include "widgets/theme_restyle.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>

#include <algorithm>

namespace norv {
namespace {

// Marks a window whose own sheet was put there by restyle, and may be replaced.
constexpr const char* kThemedWindow = "norvThemedWindow";

QString sheetInForce;

bool parentlessWindow(const QWidget* w) { return w->isWindow() && !w->parentWidget(); }

// A window's own sheet that restyle may set: none yet, or one it set before.
bool themedHere(const QWidget* window) {
    return window->styleSheet().isEmpty() || window->property(kThemedWindow).toBool();
}

void bringUpToDate(QWidget* window) {
    const QString shown = window->styleSheet().isEmpty() ? qApp->styleSheet() : window->styleSheet();
    if (shown == sheetInForce || !themedHere(window)) return;
    window->setProperty(kThemedWindow, true);
    window->setStyleSheet(sheetInForce);
}

// A window shown after a switch takes the sheet in force as it shows.
class WindowsAsTheyShow : public QObject {
protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show && watched->isWidgetType()) {
            auto* widget = static_cast<QWidget*>(watched);
            if (parentlessWindow(widget)) bringUpToDate(widget);
        }
        return false;
    }
};

}  // namespace

void restyle(const QString& sheet) {
    static auto* const showing = [] {
        auto* filter = new WindowsAsTheyShow;
        qApp->installEventFilter(filter);
        return filter;
    }();
    (void)showing;

    sheetInForce = sheet;
    const QWidgetList windows = QApplication::topLevelWidgets();
    const auto onScreen = [](const QWidget* w) { return parentlessWindow(w) && w->isVisible(); };
    if (std::none_of(windows.begin(), windows.end(), onScreen)) {
        qApp->setStyleSheet(sheet);
        return;
    }
    for (QWidget* window : windows)
        if (onScreen(window)) bringUpToDate(window);
}

}  // namespace norv
