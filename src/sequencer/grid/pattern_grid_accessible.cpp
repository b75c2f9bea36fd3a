/*
 * Answers a screen reader's questions about the pattern grid, whose switches and cells are painted
 * rather than being widgets. The factory gives Qt one group object per grid, and that object makes
 * a small interface for a part when it is first asked for. Parts and group agree on a flat index,
 * row times (2 + steps) plus column, in which columns 0 and 1 are the switches and the steps
 * follow. Actions go back through the grid's own activate and setFocusTarget.
 */
#include "sequencer/grid/pattern_grid_accessible.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QWindow>

#include <map>
#include <utility>

#include "sequencer/grid/pattern_grid.h"

namespace norv {
namespace {

using Kind = GridTarget::Kind;

// One switch or cell. It holds only its row and column and reads everything
// else from the grid when asked, so it never goes stale.
class GridPartAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    GridPartAccessible(PatternGrid* grid, int row, int column) : grid_(grid), row_(row), column_(column) {}

    // The guarded pointer turns null when the grid is destroyed. A part kept from a larger grid
    // turns invalid by its bounds: with 16 steps the valid columns are 0 to 17, so column 20
    // answers as invalid until the step count grows again.
    bool isValid() const override { return grid_ && row_ < grid_->rows() && column_ < 2 + grid_->steps(); }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return grid_ ? grid_->window()->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(grid_); }
    QAccessibleInterface* child(int) const override { return nullptr; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* focusChild() const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }

    QString text(QAccessible::Text t) const override {
        if (!isValid()) return {};
        const GridTarget part = target();
        if (t == QAccessible::Name) return grid_->describe(part);
        if (t == QAccessible::Description && part.kind == Kind::Mute) return "Mute";
        if (t == QAccessible::Description && part.kind == Kind::Solo) return "Solo";
        return {};
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override {
        if (!isValid()) return {};
        const QRect local = gridTargetRect(target());
        // Accessibility clients expect screen coordinates, while the geometry functions work in
        // the grid's own; only the corner needs mapping.
        return {grid_->mapToGlobal(local.topLeft()), local.size()};
    }
    QAccessible::Role role() const override { return QAccessible::Button; }
    QAccessible::State state() const override {
        QAccessible::State s;
        if (!isValid()) {
            s.invalid = true;
            return s;
        }
        const GridTarget part = target();
        s.focusable = true;
        // The grid remembers its focus target while focus is elsewhere, so the widget's own focus
        // has to be tested too.
        s.focused = grid_->hasFocus() && grid_->focusTarget() == part;
        // A part scrolled out of view still exists and stays valid; it has no overlap with the
        // region of the grid that is showing.
        s.offscreen = grid_->visibleRegion().intersected(gridTargetRect(part)).isEmpty();
        if (part.kind != Kind::Cell) {
            s.checkable = true;
            s.checked = grid_->isLit(part);
        }
        return s;
    }

    void* interface_cast(QAccessible::InterfaceType type) override {
        // The cast matters: with two base classes the action part lies at another address than the
        // object, and a void pointer would lose that difference.
        if (type == QAccessible::ActionInterface) return static_cast<QAccessibleActionInterface*>(this);
        return nullptr;
    }

    QStringList actionNames() const override {
        const QString main = target().kind == Kind::Cell ? pressAction() : toggleAction();
        // The main action must stay first, because doAction recognises it by its place in this
        // list.
        return {main, setFocusAction()};
    }
    void doAction(const QString& name) override {
        if (!isValid()) return;
        if (name == setFocusAction()) {
            grid_->setFocus(Qt::OtherFocusReason);
            grid_->setFocusTarget(target());
        } else if (name == actionNames().constFirst()) {
            grid_->activate(target());
        }
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

    int row() const { return row_; }
    int column() const { return column_; }

private:
    // Goes through the flat index of the present step count, so the same row and column keep their
    // meaning when the count changes: row 1, column 3 is index 21 with 16 steps and 37 with 32.
    GridTarget target() const { return gridPartAt(row_ * (2 + grid_->steps()) + column_, grid_->steps()); }

    QPointer<PatternGrid> grid_;
    int row_;
    int column_;
};

class PatternGridAccessible : public QAccessibleWidget {
public:
    explicit PatternGridAccessible(PatternGrid* grid) : QAccessibleWidget(grid, QAccessible::Grouping) {}
    ~PatternGridAccessible() override {
        // Parts report no QObject, so Qt has no object whose destruction would remove them from
        // its cache; they are released here by id.
        for (const auto& [key, id] : parts_) QAccessible::deleteAccessibleInterface(id);
    }

    int childCount() const override { return grid()->rows() * (2 + grid()->steps()); }
    QAccessibleInterface* child(int index) const override {
        if (index < 0 || index >= childCount()) return nullptr;
        const int columns = 2 + grid()->steps();
        // Undoes the flat index: with 16 steps there are 18 columns, so index 21 is row 1, column
        // 3.
        return part(index / columns, index % columns);
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        auto* part = dynamic_cast<const GridPartAccessible*>(child);
        // Refuses interfaces of other kinds, parts out of bounds and parts of another grid, whose
        // row and column would give a misleading index.
        if (!part || !part->isValid() || part->parent() != this) return -1;
        return part->row() * (2 + grid()->steps()) + part->column();
    }
    QAccessibleInterface* focusChild() const override {
        // The focus target starts as a cell of row 0 even in a grid without rows, so an empty grid
        // has no part to report.
        if (!grid()->hasFocus() || grid()->rows() == 0) return QAccessibleWidget::focusChild();
        return child(gridPartIndex(grid()->focusTarget(), grid()->steps()));
    }
    QAccessibleInterface* childAt(int x, int y) const override {
        const GridTarget target = gridTargetAt(grid()->mapFromGlobal(QPoint(x, y)), grid()->rows(), grid()->steps());
        if (target.kind == Kind::None) return nullptr;
        return child(gridPartIndex(target, grid()->steps()));
    }

private:
    PatternGrid* grid() const { return static_cast<PatternGrid*>(widget()); }

    // Parts are made when first asked for and kept, keyed by row and column.
    QAccessibleInterface* part(int row, int column) const {
        const std::pair key{row, column};
        auto known = parts_.find(key);
        if (known != parts_.end()) return QAccessible::accessibleInterface(known->second);
        auto* made = new GridPartAccessible(grid(), row, column);
        // Registering hands the part to Qt's cache; the id kept here finds it again and lets the
        // destructor delete it.
        parts_.emplace(key, QAccessible::registerAccessibleInterface(made));
        return made;
    }

    mutable std::map<std::pair<int, int>, QAccessible::Id> parts_;
};

// Qt offers every installed factory the class names of an object; a null result leaves the object
// to the others.
QAccessibleInterface* gridAccessibleFactory(const QString& className, QObject* object) {
    if (className == QLatin1String(PatternGrid::staticMetaObject.className()) && object && object->isWidgetType())
        return new PatternGridAccessible(static_cast<PatternGrid*>(object));
    return nullptr;
}

}  // namespace

void installPatternGridAccessibility() {
    // The static's initialiser runs once, so repeated calls do not install the factory again.
    static const bool installed = [] {
        QAccessible::installFactory(gridAccessibleFactory);
        return true;
    }();
    (void)installed;
}

}  // namespace norv
