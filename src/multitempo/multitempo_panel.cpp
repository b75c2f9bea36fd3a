#include "multitempo/multitempo_panel.h"

#include "widgets/widget_helpers.h"

#include <QBoxLayout>
#include <QWidget>
#include <QPushButton>
#include <QScrollArea>

namespace norv {

QWidget* buildMultiTempoPanel() {
    auto* view = makeContainer("multitempo-tab", "viewBackground", false, 0);
    auto* column = static_cast<QBoxLayout*>(view->layout());

    auto* transport = makeContainer("multiTempoTransport", "toolbar", true, 8);
    transport->layout()->setContentsMargins(16, 10, 16, 10);
    QPushButton* play = makeButton("multiTempoPlayBtn", "▶", "Play");
    setRole(play, "transport");
    QPushButton* stop = makeButton("multiTempoStopBtn", "■", "Stop");
    setRole(stop, "transportStop");
    QPushButton* rec = makeButton("multiTempoRecBtn", "REC");
    rec->setToolTip("Gravar para WAV");
    setRole(rec, "record");
    for (QPushButton* b : {play, stop, rec})
        transport->layout()->addWidget(b);
    static_cast<QBoxLayout*>(transport->layout())->addStretch(1);
    column->addWidget(transport);

    // The cards are laid out by the multi-tempo grid itself (240 px wide, as
    // many columns as fit, centred, 20 px apart, 32 px around).
    auto* grid = new QWidget;
    grid->setObjectName("multiTempoGrid");
    auto* area = makeScrollArea(grid, Scroll::Vertical);
    area->setObjectName("multiTempoGridArea");
    column->addWidget(area, 1);
    return view;
}

}  // namespace norv
