/*
 * Builds the window's top row and returns the parts its caller still needs in a Header. The theme
 * switch, save and load are connected here; the title is handed back unconnected. The slice count
 * keeps itself current by reading the global state whenever one of its listed changes is
 * announced.
 */
#include <QBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QWidget>

#include "app/view_builders.h"
#include "io/project_files.h"
#include "model/changes.h"
#include "model/state.h"
#include "widgets/background_work.h"
#include "widgets/follow_changes.h"
#include "widgets/theme.h"
#include "widgets/widget_helpers.h"

namespace norv {
namespace {

// Flips the theme, stores it and shows it on the switch; the themed views
// follow the announcement.
void toggleTheme(QPushButton* themeSwitch) {
    const Theme next = currentTheme() == Theme::Dark ? Theme::Light : Theme::Dark;
    applyTheme(next);
    saveTheme(next);
    themeSwitch->setText(themeIcon(next));
    // Announced last, once the theme is applied and stored, so the followers react to a finished
    // switch.
    announce(Change::Theme);
}

// The number moves only with the changes listed here: code that adds or removes slices must
// announce one of them, or the old count stays on screen.
QWidget* sliceCountDisplay() {
    QLabel* count = makeLabel("sliceCount", "0", "readout");
    auto* row = makeContainer({}, nullptr, true, 0);
    row->layout()->addWidget(count);
    row->layout()->addWidget(makeLabel({}, " slices", "caption"));
    const auto changes = {Change::SampleReplaced, Change::SlicesReplaced, Change::SliceEdited, Change::SliceSettings};
    followChanges(count, changes, [count](Change) {
        const QString shown = QString::number(state.slices.size());
        // An edit can leave the count as it was; comparing first avoids setting the same text
        // again.
        if (count->text() != shown) count->setText(shown);
    });
    return row;
}

}  // namespace

Header buildHeader() {
    auto* header = makeContainer("header", "header", true, 8);
    header->setFixedHeight(kHeaderHeight);
    // The cast relies on makeContainer installing a box layout; addStretch and addSpacing do not
    // exist on plain QLayout.
    auto* row = static_cast<QBoxLayout*>(header->layout());
    row->setContentsMargins(16, 0, 16, 0);

    QPushButton* title = makeButton("appTitle", "Norv");
    title->setToolTip("Norv");
    setRole(title, "appTitle");
    row->addWidget(title);
    row->addWidget(makeLabel("appVersion", "v" NORV_VERSION, "versionLabel"), 0, Qt::AlignTop);
    // The stretch takes the spare width: title and version stay left, everything added after it
    // moves to the right.
    row->addStretch(1);
    row->addWidget(sliceCountDisplay());
    row->addSpacing(8);

    QPushButton* themeSwitch = makeButton("themeToggle", themeIcon(currentTheme()), "Toggle theme");
    themeSwitch->setToolTip("Alternar tema claro/escuro");
    themeSwitch->setFixedSize(32, 32);
    setRole(themeSwitch, "roundIcon");
    // The button is also the context object, so the connection ends with it and the captured
    // pointer is not used afterwards.
    QObject::connect(themeSwitch, &QPushButton::clicked, themeSwitch, [themeSwitch] { toggleTheme(themeSwitch); });
    row->addWidget(themeSwitch);

    QPushButton* save = makeButton("saveBtn", "Save Project");
    QPushButton* load = makeButton("loadBtn", "Load Project");
    QObject::connect(save, &QPushButton::clicked, save, [] { saveProject(); });
    QObject::connect(load, &QPushButton::clicked, load, [] { loadProject(); });
    disableWhileBusy(save, WorkKind::ProjectSave);
    disableWhileBusy(load, WorkKind::ProjectLoad);
    const UndoButtons history = buildUndoButtons();
    row->addWidget(history.undo);
    row->addWidget(history.redo);
    row->addSpacing(8);
    row->addWidget(save);
    row->addWidget(load);
    return {header, title, save, load, history};
}

}  // namespace norv
