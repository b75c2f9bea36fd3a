#include "app/ui.h"
#include "app/view_builders.h"
#include "widgets/widget_helpers.h"

#include <QBoxLayout>
#include <QWidget>
#include <QLabel>
#include <QPushButton>

namespace norv {

QWidget* buildHeader(Ui& ui) {
    auto* header = makeContainer("header", "header", true, 8);
    header->setFixedHeight(kHeaderHeight);
    auto* row = static_cast<QBoxLayout*>(header->layout());
    row->setContentsMargins(16, 0, 16, 0);

    ui.appTitle = makeButton("appTitle", "Norv");
    ui.appTitle->setToolTip("Norv");
    setRole(ui.appTitle, "appTitle");
    ui.appVersion = makeLabel("appVersion", "v" NORV_VERSION, "versionLabel");
    row->addWidget(ui.appTitle);
    row->addWidget(ui.appVersion, 0, Qt::AlignTop);
    row->addStretch(1);

    ui.sliceCount = makeLabel("sliceCount", "0", "readout");
    auto* count = makeContainer({}, nullptr, true, 0);
    count->layout()->addWidget(ui.sliceCount);
    count->layout()->addWidget(makeLabel({}, " slices", "caption"));
    row->addWidget(count);
    row->addSpacing(8);

    ui.themeToggle = makeButton("themeToggle", "🌙", "Toggle theme");
    ui.themeToggle->setToolTip("Alternar tema claro/escuro");
    ui.themeToggle->setFixedSize(32, 32);
    setRole(ui.themeToggle, "roundIcon");
    row->addWidget(ui.themeToggle);

    ui.saveBtn = makeButton("saveBtn", "Save Project");
    ui.loadBtn = makeButton("loadBtn", "Load Project");
    row->addWidget(ui.saveBtn);
    row->addWidget(ui.loadBtn);
    return header;
}

}  // namespace norv
