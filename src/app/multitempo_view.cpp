/*
 * Builds the multi-tempo page, a transport bar above a scrolling grid area, and stores the widgets
 * in the caller's Ui. Nothing is connected here and the grid starts without cards, so both are
 * reached afterwards through the Ui pointers.
 */
#include "app/ui.h"
#include "app/view_builders.h"
#include "widgets/widget_helpers.h"

#include <QBoxLayout>
#include <QWidget>
#include <QPushButton>
#include <QScrollArea>

namespace norv {

// Overwrites the multi-tempo pointers in `ui`; the returned view is also ui.multitempoTab, and the
// caller has to place it.
QWidget* buildMultiTempoView(Ui& ui) {
    auto* view = makeContainer("multitempo-tab", "viewBackground", false, 0);
    auto* column = static_cast<QBoxLayout*>(view->layout());

    auto* transport = makeContainer("multiTempoTransport", "toolbar", true, 8);
    transport->layout()->setContentsMargins(16, 10, 16, 10);
    ui.multiTempoPlayBtn = makeButton("multiTempoPlayBtn", "▶", "Play");
    setRole(ui.multiTempoPlayBtn, "transport");
    ui.multiTempoStopBtn = makeButton("multiTempoStopBtn", "■", "Stop");
    setRole(ui.multiTempoStopBtn, "transportStop");
    ui.multiTempoRecBtn = makeButton("multiTempoRecBtn", "REC");
    ui.multiTempoRecBtn->setToolTip("Gravar para WAV");
    setRole(ui.multiTempoRecBtn, "record");
    for (QPushButton* b : {ui.multiTempoPlayBtn, ui.multiTempoStopBtn, ui.multiTempoRecBtn})
        transport->layout()->addWidget(b);
    // The trailing stretch keeps the three buttons together at the left edge.
    static_cast<QBoxLayout*>(transport->layout())->addStretch(1);
    column->addWidget(transport);

    // The cards are laid out by the multi-tempo grid itself (240 px wide, as
    // many columns as fit, centred, 20 px apart, 32 px around).
    ui.multiTempoGrid = new QWidget;
    ui.multiTempoGrid->setObjectName("multiTempoGrid");
    auto* area = makeScrollArea(ui.multiTempoGrid, Scroll::Vertical);
    area->setObjectName("multiTempoGridArea");
    // Factor 1 gives the scroll area the height the transport bar leaves.
    column->addWidget(area, 1);
    ui.multitempoTab = view;
    return view;
}

}  // namespace norv
