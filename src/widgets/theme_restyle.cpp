#include "widgets/theme_restyle.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>

namespace norv {
namespace {

// Marks a widget whose own sheet was put there by restyle, and may be replaced.
constexpr const char* kThemedHere = "norvThemedHere";
// Marks a theme region.
constexpr const char* kThemeRegion = "norvThemeRegion";

QString sheetInForce;

bool themeRegion(const QWidget* w) { return w->property(kThemeRegion).toBool(); }

// A widget's own sheet that restyle may set: none yet, or one it set before.
bool themedHere(const QWidget* widget) {
    return widget->styleSheet().isEmpty() || widget->property(kThemedHere).toBool();
}

void bringUpToDate(QWidget* widget) {
    if (widget->styleSheet() == sheetInForce || !themedHere(widget)) return;
    widget->setProperty(kThemedHere, true);
    widget->setStyleSheet(sheetInForce);
}

// A window that no sheet reaches from a widget it lies in (a drop-down's
// list, say, takes its drop-down's).
bool windowOfItsOwn(const QWidget* widget) {
    if (!widget->isWindow()) return false;
    for (const QWidget* w = widget->parentWidget(); w; w = w->parentWidget())
        if (!w->styleSheet().isEmpty()) return false;
    return true;
}

QList<QWidget*> regionsOf(const QWidget* window) {
    QList<QWidget*> regions = window->findChildren<QWidget*>();
    regions.removeIf([](const QWidget* w) { return !themeRegion(w); });
    return regions;
}

// A window's sheet goes to its regions on screen, or to the window itself
// when it has none.
void bringWindowUpToDate(QWidget* window) {
    const QList<QWidget*> regions = regionsOf(window);
    if (regions.isEmpty()) return bringUpToDate(window);
    for (QWidget* region : regions)
        if (region->isVisible()) bringUpToDate(region);
}

// A window or region shown after a switch takes the sheet in force as it
// shows (a window's regions show before the window itself); a window takes
// it as well as it is first polished, so that the sizes it takes before it
// first shows are the styled ones.
class ShownAfterSwitch : public QObject {
protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const bool shown = event->type() == QEvent::Show;
        if ((shown || event->type() == QEvent::Polish) && watched->isWidgetType()) {
            auto* widget = static_cast<QWidget*>(watched);
            if (shown && themeRegion(widget)) bringUpToDate(widget);
            else if (windowOfItsOwn(widget) && regionsOf(widget).isEmpty()) bringUpToDate(widget);
        }
        return false;
    }
};

ShownAfterSwitch* showFilter() {
    static auto* const filter = [] {
        auto* f = new ShownAfterSwitch;
        qApp->installEventFilter(f);
        return f;
    }();
    return filter;
}

}  // namespace

void markThemeRegion(QWidget* region) {
    showFilter();
    region->setProperty(kThemeRegion, true);
    // Styled at once, not as it first shows: its sizes may be asked before.
    if (!sheetInForce.isEmpty()) bringUpToDate(region);
}

void restyle(const QString& sheet) {
    showFilter();
    sheetInForce = sheet;
    const QWidgetList windows = QApplication::topLevelWidgets();
    // Both themes lay out alike: what the new sheet restyles keeps its size,
    // so the relayout it asks for is dropped (after any asked for before).
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    for (QWidget* window : windows)
        if (window->isVisible() && windowOfItsOwn(window)) bringWindowUpToDate(window);
    QCoreApplication::removePostedEvents(nullptr, QEvent::LayoutRequest);
}

}  // namespace norv
