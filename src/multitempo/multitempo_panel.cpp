/*
 * Builds the view and wires its parts together; after that it runs only through signals and change
 * notifications. Play and Stop go straight to the players, and REC to the recorder, which starts
 * and stops the same players itself. The players report back through two signals: one sets the
 * look of Play, the other flashes the card of each hit. Changes to the sample or the slices make
 * the grid show its cards anew.
 */
#include "multitempo/multitempo_panel.h"

#include <QBoxLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QWidget>

#include "model/changes.h"
#include "multitempo/multitempo_grid.h"
#include "multitempo/multitempo_players.h"
#include "multitempo/multitempo_recorder.h"
#include "multitempo/multitempo_style.h"
#include "multitempo/rec_button.h"
#include "widgets/follow_changes.h"
#include "widgets/restyle_when_shown.h"
#include "widgets/widget_helpers.h"

namespace norv {

QWidget* buildMultiTempoPanel() {
    auto* view = makeContainer("multitempo-tab", "viewBackground", false, 0);
    auto* column = static_cast<QBoxLayout*>(view->layout());

    auto* transport = makeContainer("multiTempoTransport", "toolbar", true, 8);
    transport->layout()->setContentsMargins(16, 10, 16, 10);
    QPushButton* play = makeButton("multiTempoPlayBtn", "▶", "Play");
    play->setToolTip("Play");
    setRole(play, "transport");
    QPushButton* stop = makeButton("multiTempoStopBtn", "■", "Stop");
    stop->setToolTip("Stop");
    setRole(stop, "transportStop");
    auto* rec = new RecButton;
    // A braced list needs one element type, so REC is cast to its base class here.
    for (QPushButton* b : {play, stop, static_cast<QPushButton*>(rec)})
        transport->layout()->addWidget(b);
    static_cast<QBoxLayout*>(transport->layout())->addStretch(1);
    column->addWidget(transport);

    auto* grid = new MultiTempoGrid;
    // The looks go to the parts that show them; the view itself takes the
    // theme's sheet.
    const auto restyleParts = [transport, grid] {
        for (QWidget* part : {transport, static_cast<QWidget*>(grid)}) part->setStyleSheet(multiTempoStyleSheet());
        grid->update();
    };
    restyleParts();
    auto* area = makeScrollArea(grid, Scroll::Vertical);
    area->setObjectName("multiTempoGridArea");
    // The stretch factor gives the cards all the height the transport leaves.
    column->addWidget(area, 1);

    auto* players = new MultiTempoPlayers(view);
    // Both objects are children of the view and end with it. Qt deletes children in the order they
    // were added, so the players go first: the recorder's destructor must not use its reference to
    // them.
    auto* recorder = new MultiTempoRecorder(*players, view);
    QObject::connect(play, &QPushButton::clicked, players, &MultiTempoPlayers::play);
    QObject::connect(stop, &QPushButton::clicked, players, &MultiTempoPlayers::stop);
    QObject::connect(rec, &QPushButton::clicked, recorder, &MultiTempoRecorder::toggle);
    // Stop clears the cards lit so far, but hits already placed keep their timers and can still
    // light a card afterwards.
    QObject::connect(players, &MultiTempoPlayers::runningChanged, view, [play, grid](bool running) {
        setLook(play, running ? "running" : "");
        if (!running) grid->clearFlashes();
    });
    QObject::connect(players, &MultiTempoPlayers::hitSounding, grid, &MultiTempoGrid::flashMultiTempoCard);
    QObject::connect(recorder, &MultiTempoRecorder::recordingChanged, rec, &RecButton::setRecording);

    followChanges(grid, {Change::SampleReplaced, Change::SlicesReplaced, Change::SliceEdited, Change::SliceSettings},
                  [grid](Change) { grid->updateMultiTempoGrid(); });
    followChanges(view, {Change::Theme}, [view, grid](Change) {
        restyleWhenShown(view, [view, grid] {
                    grid->update();
        });
    });
    return view;
}

}  // namespace norv
