/*
 * Builds the controls that cut the sample by a grid and propose a tempo. The selectors keep their
 * values as item data, which the click handler reads at the moment of the click and hands to
 * sliceByGrid, so the choices are stored nowhere else. Changing the division enables either the
 * count or the grid's start, whichever applies. The tempo guess comes from the sample's duration
 * and is adopted only after the user confirms it.
 */
#include "editor/grid_controls.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QPushButton>
#include <QSpinBox>

#include "audio/engine/audio_buffer.h"
#include "editor/editor_actions.h"
#include "editor/grid_slicing.h"
#include "io/file_service.h"
#include "model/state.h"
#include "widgets/widget_helpers.h"

namespace norv {

namespace {

struct DivisionChoice {
    const char* label;
    GridDivision division;
};
// The first entry is the one selected at the start, so it must agree with the enabled count and
// disabled start selector set up in buildGridControls.
constexpr DivisionChoice kDivisions[] = {{"Count", GridDivision::Count},
                                         {"1/4", GridDivision::Quarter},
                                         {"1/8", GridDivision::Eighth},
                                         {"1/16", GridDivision::Sixteenth},
                                         {"1/32", GridDivision::ThirtySecond}};

QComboBox* makeSelector(const char* name, const char* accessibleName, const char* toolTip) {
    auto* selector = new QComboBox;
    selector->setObjectName(name);
    selector->setAccessibleName(accessibleName);
    selector->setToolTip(toolTip);
    return selector;
}

void guessAndOfferTempo() {
    if (!state.audioBuffer) return;
    const std::optional<double> bpm = guessTempo(state.audioBuffer->duration());
    if (!bpm) return;
    // The guess is already rounded to a tenth, so the tempo shown in the question is the one that
    // gets set.
    if (confirm(QString("Set the tempo to %1?").arg(QString::fromStdString(tempoReadout(*bpm))))) adoptTempo(*bpm);
}

}  // namespace

QWidget* buildGridControls() {
    auto* box = makeContainer("gridControls", nullptr, false, 8);

    QComboBox* division = makeSelector("gridDivision", "Grid division",
                                       "Equal parts, or a note length at the sequencer's tempo");
    // The division travels as an int in the item data and is cast back on use, so the labels and
    // their order carry no meaning there.
    for (const DivisionChoice& c : kDivisions) division->addItem(c.label, static_cast<int>(c.division));
    auto* count = new QSpinBox;
    count->setObjectName("gridCount");
    count->setAccessibleName("Grid slice count");
    count->setToolTip("Number of equal slices");
    count->setRange(kGridCountMin, kGridCountMax);
    count->setValue(kGridCountStart);
    auto* divisionRow = makeContainer({}, nullptr, true, 6);
    divisionRow->layout()->addWidget(division);
    divisionRow->layout()->addWidget(count);
    // Index 0 is the division selector, which takes the spare width. The cast relies on
    // makeContainer having given the row a box layout.
    static_cast<QBoxLayout*>(divisionRow->layout())->setStretch(0, 1);

    QComboBox* from = makeSelector("gridFrom", "Grid start", "Where a note grid begins");
    from->addItem("From sample start", false);
    from->addItem("From editing slice", true);
    // Set by hand: the first division was selected before the handler below was connected, so no
    // signal does it.
    from->setEnabled(false);
    for (QComboBox* selector : {division, from}) {
        // The width follows a minimum of four characters and not the longest item, so "From
        // editing slice" cannot widen the column.
        selector->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        selector->setMinimumContentsLength(4);
    }
    QObject::connect(division, &QComboBox::currentIndexChanged, box, [division, count, from] {
        const bool byCount = division->currentData().toInt() == static_cast<int>(GridDivision::Count);
        count->setEnabled(byCount);
        from->setEnabled(!byCount);
    });

    QPushButton* slice = makeButton("gridBtn", "Slice by Grid");
    QObject::connect(slice, &QPushButton::clicked, slice, [division, count, from] {
        sliceByGrid(static_cast<GridDivision>(division->currentData().toInt()), count->value(),
                    from->currentData().toBool());
    });
    QPushButton* guess = makeButton("guessTempoBtn", "Guess tempo");
    guess->setToolTip("Propose the tempo that makes the sample a whole number of bars");
    QObject::connect(guess, &QPushButton::clicked, guess, [] { guessAndOfferTempo(); });

    box->layout()->addWidget(divisionRow);
    box->layout()->addWidget(from);
    // One a row: side by side they would widen the narrow side column.
    box->layout()->addWidget(slice);
    box->layout()->addWidget(guess);
    return box;
}

}  // namespace norv
