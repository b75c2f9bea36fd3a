#include "app/main_window.h"

#include "app/credits_modal.h"
#include "app/editor_columns.h"
#include "app/view_builders.h"
#include "sequencer/sequencer_panel.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QLabel>
#include <QSlider>
#include <QSpinBox>
#include <QPushButton>
#include <QResizeEvent>
#include <QStackedWidget>

namespace norv {
namespace {

Ui currentUi;

// The sequencer panel's controls, for the code that still reads them from `ui`.
void recordSequencerControls(Ui& ui, QWidget* panel) {
    ui.sequencerTab = panel;
    ui.sceneBtns = panel->findChild<QWidget*>("sceneBtns");
    ui.scenePlayBtn = panel->findChild<QPushButton*>("scenePlayBtn");
    ui.pendingSceneIndicator = panel->findChild<QLabel*>("pendingSceneIndicator");
    ui.bpmInput = panel->findChild<QSpinBox*>("bpmInput");
    ui.swingSlider = panel->findChild<QSlider*>("swingSlider");
    ui.stepCountSelect = panel->findChild<QComboBox*>("stepCountSelect");
    ui.seqClearBtn = panel->findChild<QPushButton*>("seqClearBtn");
    ui.seqPlayBtn = panel->findChild<QPushButton*>("seqPlayBtn");
    ui.seqStopBtn = panel->findChild<QPushButton*>("seqStopBtn");
    ui.seqExportBtn = panel->findChild<QPushButton*>("seqExportBtn");
    ui.sequencerGrid = panel->findChild<QWidget*>("sequencerGrid");
}

}  // namespace

Ui& ui() { return currentUi; }

MainWindow::MainWindow() {
    setObjectName("main");
    setWindowTitle("Norv");
    setAttribute(Qt::WA_StyledBackground, true);
    setMinimumSize(kMinWidth, kMinHeight);
    resize(kStartWidth, kStartHeight);
    controls_.main = this;

    auto* rows = new QVBoxLayout(this);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    rows->addWidget(buildHeader(controls_));
    rows->addWidget(buildTabBar(controls_));

    controls_.views = new QStackedWidget;
    controls_.views->setObjectName("views");
    controls_.views->addWidget(buildEditorView(controls_));
    auto* sequencer = new SequencerPanel;
    recordSequencerControls(controls_, sequencer);
    controls_.views->addWidget(sequencer);
    controls_.views->addWidget(buildMultiTempoView(controls_));
    rows->addWidget(controls_.views, 1);
    rows->addWidget(buildFooter(controls_));
    applySideColumnWidths(controls_, kStartWidth);

    connect(controls_.editorTabBtn, &QPushButton::clicked, this, [this] { showView(View::Editor); });
    connect(controls_.sequencerTabBtn, &QPushButton::clicked, this, [this] { showView(View::Sequencer); });
    connect(controls_.multiTempoTabBtn, &QPushButton::clicked, this, [this] { showView(View::MultiTempo); });

    credits_ = new CreditsModal(this);
    connect(controls_.appTitle, &QPushButton::clicked, credits_, &CreditsModal::open);

    currentUi = controls_;
}

MainWindow::~MainWindow() {
    if (currentUi.main == this) currentUi = Ui{};
}

void MainWindow::showView(View view) {
    QPushButton* tabs[] = {controls_.editorTabBtn, controls_.sequencerTabBtn, controls_.multiTempoTabBtn};
    tabs[static_cast<int>(view)]->setChecked(true);
    controls_.views->setCurrentIndex(static_cast<int>(view));
}

View MainWindow::activeView() const { return static_cast<View>(controls_.views->currentIndex()); }

void MainWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    applySideColumnWidths(controls_, width());
    // The first size the window gets is not a resize by the user.
    if (event->oldSize().isValid() && onResize_) onResize_();
}

}  // namespace norv
