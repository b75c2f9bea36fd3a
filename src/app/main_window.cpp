#include "app/main_window.h"

#include <QBoxLayout>
#include <QCloseEvent>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QStackedWidget>

#include "app/credits_modal.h"
#include "app/file_drop.h"
#include "app/undo_controls.h"
#include "editor/waveform/waveform_section.h"
#include "io/file_service.h"
#include "model/changes.h"
#include "multitempo/multitempo_panel.h"
#include "sequencer/sequencer_panel.h"
#include "widgets/background_work.h"
#include "widgets/theme_restyle.h"

namespace norv {

MainWindow::MainWindow() : tabs_(buildTabBar()), editor_(buildEditorView()), views_(new QStackedWidget) {
    setObjectName("main");
    setWindowTitle("Norv");
    setAttribute(Qt::WA_StyledBackground, true);
    setMinimumSize(kMinWidth, kMinHeight);
    resize(kStartWidth, kStartHeight);

    const Header header = buildHeader();
    auto* rows = new QVBoxLayout(this);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    rows->addWidget(header.row);
    rows->addWidget(tabs_.row);

    views_->setObjectName("views");
    auto* sequencer = new SequencerPanel;
    QWidget* multiTempo = buildMultiTempoPanel();
    views_->addWidget(editor_.view);
    views_->addWidget(sequencer);
    views_->addWidget(multiTempo);
    rows->addWidget(views_, 1);
    footer_ = buildFooter();
    rows->addWidget(footer_);
    applySideColumnWidths(editor_, kStartWidth);
    applyVerticalDensity(editor_, footer_, kStartHeight);

    connect(tabs_.editorTabBtn, &QPushButton::toggled, this, [this](bool on) {
        if (on) showView(View::Editor);
    });
    connect(tabs_.sequencerTabBtn, &QPushButton::toggled, this, [this](bool on) {
        if (on) showView(View::Sequencer);
    });
    connect(tabs_.multiTempoTabBtn, &QPushButton::toggled, this, [this](bool on) {
        if (on) showView(View::MultiTempo);
    });

    new FileDropTarget(this, editor_.waveform);

    credits_ = new CreditsModal(this);
    connect(header.appTitle, &QPushButton::clicked, credits_, &CreditsModal::open);

    // The window's background is the palette's; each part that does not
    // paint itself takes the theme's sheet when on screen. In the Editor view
    // those are its side columns and the waveform: the centre column and the
    // footer paint themselves, and the effects rack has its own colours.
    QWidget* const regions[] = {header.row,         tabs_.row,        credits_,  editor_.leftColumn,
                                editor_.rightColumn, editor_.waveform, sequencer, multiTempo};
    for (QWidget* region : regions) markThemeRegion(region);
    installUndo(this, header.history);
}

void MainWindow::showView(View view) {
    QPushButton* tabs[] = {tabs_.editorTabBtn, tabs_.sequencerTabBtn, tabs_.multiTempoTabBtn};
    tabs[static_cast<int>(view)]->setChecked(true);
    views_->setCurrentIndex(static_cast<int>(view));
}

View MainWindow::activeView() const { return static_cast<View>(views_->currentIndex()); }

void MainWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    applySideColumnWidths(editor_, width());
    applyVerticalDensity(editor_, footer_, height());
    // The first size the window gets is not a resize by the user.
    if (event->oldSize().isValid()) announce(Change::WindowResized);
}

// A save or an export under way is finished before the window closes, so
// quitting never leaves a file half written.
void MainWindow::closeEvent(QCloseEvent* event) {
    if (!discardAgreed_ && !mayDiscardUnsavedChanges()) return event->ignore();
    discardAgreed_ = true;
    if (!anyWorkRunning()) return QWidget::closeEvent(event);
    event->ignore();
    if (closeWhenIdle_) return;
    closeWhenIdle_ = true;
    whenNoWorkRuns([window = QPointer<MainWindow>(this)] {
        if (!window) return;
        window->closeWhenIdle_ = false;
        window->close();
    });
}

}  // namespace norv
