/*
 * Builds the Sequencer view: a header with the scene and transport rows above a scrolling area
 * that holds the pattern grid or a message. Announced changes lead to refreshes that read the
 * global state again, so the panel keeps no copy of the pattern. The run reports through
 * SequencerTransport's signals, and the glowing step goes directly to the grid without a refresh.
 */
#include "sequencer/sequencer_panel.h"

#include <QBoxLayout>
#include <QEvent>
#include <QLabel>
#include <QScrollArea>

#include <algorithm>

#include "model/state.h"
#include "sequencer/scenes/pattern_editing.h"
#include "sequencer/grid/pattern_grid.h"
#include "sequencer/scenes/scene_row.h"
#include "sequencer/sequencer_hooks.h"
#include "sequencer/scheduler/transport.h"
#include "sequencer/transport_row.h"
#include "widgets/follow_changes.h"
#include "widgets/restyle_when_shown.h"
#include "widgets/widget_helpers.h"

namespace norv {

SequencerPanel::SequencerPanel(QWidget* parent) : QWidget(parent) {
    setObjectName("sequencer-tab");
    setRole(this, "viewBackground");
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* header = makeContainer("sequencerHeader", "toolbar", false, 10);
    header->layout()->setContentsMargins(16, 10, 16, 10);
    scenes_ = new SceneRow;
    transport_ = new TransportRow;
    header->layout()->addWidget(scenes_);
    header->layout()->addWidget(transport_);
    column->addWidget(header);

    gridBox_ = makeContainer("sequencerGrid", nullptr, false, 0);
    emptyMessage_ = makeLabel("sequencerEmptyMessage", "Load sample and create slices to use sequencer", "hint");
    emptyMessage_->setAlignment(Qt::AlignCenter);
    emptyMessage_->setContentsMargins(16, 40, 16, 40);
    grid_ = new PatternGrid;
    auto* gridLayout = static_cast<QBoxLayout*>(gridBox_->layout());
    // Message and grid share this box, and refreshGrid shows exactly one of them.
    gridLayout->addWidget(emptyMessage_, 0, Qt::AlignTop);
    gridLayout->addWidget(grid_, 0, Qt::AlignLeft | Qt::AlignTop);
    // Takes the spare height, so a short grid stays at the top.
    gridLayout->addStretch(1);
    area_ = makeScrollArea(gridBox_, Scroll::Both);
    area_->setObjectName("sequencerGridArea");
    column->addWidget(area_, 1);

    connect(grid_, &PatternGrid::wantsVisible, this, [this](const QRect& part) {
        // The grid reports the part in its own coordinates, but the scroll area works in those of
        // its content, gridBox_. Half the part's size as margin around its centre brings all of it
        // into view: a part 40 wide asks for 20 on either side.
        const QPoint centre = grid_->mapTo(gridBox_, part.center());
        area_->ensureVisible(centre.x(), centre.y(), part.width() / 2, part.height() / 2);
    });

    followChanges(this, {Change::SampleReplaced, Change::SlicesReplaced}, [this](Change) {
        // New slices can need rows the pattern does not have yet, so it is completed before the
        // grid reads it.
        completePattern(state);
        refreshGrid();
    });
    followChanges(this, {Change::Pattern, Change::Scene}, [this](Change) { refreshAll(); });
    followChanges(this, {Change::Theme}, [this](Change) { restyle(); });

    SequencerTransport& run = SequencerTransport::instance();
    connect(&run, &SequencerTransport::runningChanged, this, &SequencerPanel::showRunning);
    connect(&run, &SequencerTransport::playingStepChanged, grid_, &PatternGrid::setPlayingStep);

    refreshAll();
    // The signals tell only of later changes; a panel built during a run learns of it here.
    showRunning(state.isSequencerPlaying);
}

// A new theme arrives with its palette, also when it is not announced.
void SequencerPanel::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange) restyle();
}

void SequencerPanel::refreshGrid() {
    const bool rows = gridRowCount(state) > 0;
    emptyMessage_->setVisible(!rows);
    grid_->setVisible(rows);
    // Refreshed even when hidden, so the grid does not hold on to rows that are gone.
    grid_->refresh();
}

void SequencerPanel::refreshAll() {
    refreshGrid();
    scenes_->refresh();
    transport_->refresh();
}

// One theme change can lead here twice, by its announcement and by the palette event, so the work
// must bear repeating.
void SequencerPanel::restyle() {
    restyleWhenShown(this, [this] {
        scenes_->restyle();
        transport_->restyle();
        grid_->update();
    });
}

bool sequencerViewShown(const QWidget* window) {
    const auto panels = window->findChildren<SequencerPanel*>();
    // False without a panel, and also for a panel inside a hidden parent, as isVisible needs all
    // ancestors shown. The window must not be null.
    return std::any_of(panels.begin(), panels.end(), [](const SequencerPanel* panel) { return panel->isVisible(); });
}

void SequencerPanel::showRunning(bool running) {
    transport_->showRunning(running);
    scenes_->refresh();
    // Clears the glow at the end of a run, whatever step was lit last.
    if (!running) grid_->setPlayingStep(-1);
}

}  // namespace norv
