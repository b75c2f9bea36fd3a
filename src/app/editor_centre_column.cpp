/*
 * Builds the centre and right columns of the editor and stores the widgets in the Ui passed in,
 * where other code can reach them. The centre stacks the waveform, a control bar with two sliders,
 * and a row of pedal frames; the right holds the container for the slices. No signals are
 * connected here, so the sliders and their read-outs start with matching values written by hand.
 */
#include "app/editor_columns.h"

#include "app/ui.h"
#include "widgets/value_slider.h"
#include "widgets/widget_helpers.h"
#include "editor/waveform/waveform_surface.h"

#include <QBoxLayout>
#include <QFrame>
#include <QLabel>
#include <QScrollArea>

namespace norv {
namespace {

constexpr int kMinWaveformHeight = 200;
constexpr int kEffectsRackHeight = 170;

// One half of the control bar: caption, slider, read-out and its unit.
QWidget* controlBarHalf(const QString& caption, ValueSlider* slider, QLabel* readout, const QString& unit) {
    auto* half = makeContainer({}, nullptr, true, 10);
    half->layout()->addWidget(makeLabel({}, caption.toUpper(), "sectionTitle"));
    half->layout()->addWidget(slider);
    // Read-out and unit share a container of their own, so that "70" and "%" read as one value.
    auto* value = makeContainer({}, nullptr, true, 0);
    value->layout()->addWidget(readout);
    auto* unitLabel = makeLabel({}, unit, "readout");
    value->layout()->addWidget(unitLabel);
    // Takes up the spare width, so the unit stays next to the digits.
    static_cast<QBoxLayout*>(value->layout())->addStretch(1);
    // Fixed, so that the slider keeps its length when the read-out goes from one digit to three.
    value->setFixedWidth(44);
    half->layout()->addWidget(value);
    return half;
}

QWidget* buildControlBar(Ui& ui) {
    ui.zoom = new ValueSlider(1, 10, 0.5, 1);
    ui.zoom->setObjectName("zoom");
    ui.zoom->setAccessibleName("Zoom");
    ui.zoomValue = makeLabel("zoomValue", "1", "readout");
    ui.masterVolume = new ValueSlider(0, 1, 0.01, 0.7);
    ui.masterVolume->setObjectName("masterVolume");
    ui.masterVolume->setAccessibleName("Volume");
    // The volume is a fraction in the slider and a percentage in the text: 0.7 is shown as 70.
    ui.volumeValue = makeLabel("volumeValue", "70", "readout");

    auto* bar = makeContainer("controlBar", "box", true, 24);
    bar->layout()->setContentsMargins(12, 6, 12, 6);
    // QLayout::addWidget() takes no stretch factor, hence the cast; it holds as long as
    // makeContainer() creates a box layout. The equal factors of 1 share the spare width evenly
    // between the halves.
    static_cast<QBoxLayout*>(bar->layout())->addWidget(controlBarHalf("Zoom", ui.zoom, ui.zoomValue, "x"), 1);
    static_cast<QBoxLayout*>(bar->layout())
        ->addWidget(controlBarHalf("Volume", ui.masterVolume, ui.volumeValue, "%"), 1);
    return bar;
}

// Five equal columns; the pedals are drawn into these frames by the rack.
QWidget* buildEffectsRack(Ui& ui) {
    auto* rack = makeContainer("effectsRack", nullptr, true, 8);
    rack->setFixedHeight(kEffectsRackHeight);
    // Creates an empty frame under the given object name and adds it to the rack's layout, which
    // takes ownership through the parent widget. The call order below is the order of the pedals
    // in the row.
    auto addPedal = [&](const char* name) {
        auto* pedal = new QFrame;
        pedal->setObjectName(name);
        setRole(pedal, "pedalSlot");
        static_cast<QBoxLayout*>(rack->layout())->addWidget(pedal, 1);
        return pedal;
    };
    ui.compPedal = addPedal("compPedal");
    ui.decimPedal = addPedal("decimPedal");
    ui.overPedal = addPedal("overPedal");
    ui.reverbPedal = addPedal("reverbPedal");
    ui.bypassPedal = addPedal("bypassPedal");
    ui.effectsRack = rack;
    return rack;
}

}  // namespace

QWidget* buildEditorCentreColumn(Ui& ui) {
    auto* centre = makeContainer("centreColumn", "centreColumn", false, 10);
    auto* column = static_cast<QBoxLayout*>(centre->layout());
    column->setContentsMargins(16, 16, 16, 16);
    column->addWidget(makeSectionTitle("Waveform"));

    ui.waveform = new WaveformSurface;
    ui.waveform->setObjectName("waveform");
    setRole(ui.waveform, "waveform");
    ui.waveformArea = makeScrollArea(ui.waveform, Scroll::Horizontal);
    ui.waveformArea->setObjectName("waveformArea");
    ui.waveformArea->setMinimumHeight(kMinWaveformHeight);
    // The waveform area is the one item here with a stretch factor, so it takes the extra height
    // when the window grows, while the rack stays at 170 px.
    column->addWidget(ui.waveformArea, 1);

    column->addWidget(buildControlBar(ui));
    column->addWidget(buildEffectsRack(ui));
    ui.centreColumn = centre;
    return centre;
}

QScrollArea* buildEditorRightColumn(Ui& ui) {
    auto* content = makeContainer("editorRight", "sideColumn", false, 10);
    auto* column = static_cast<QBoxLayout*>(content->layout());
    column->setContentsMargins(12, 16, 12, 12);
    column->addWidget(makeSectionTitle("Slices"));
    // Starts empty; its rows are not created here.
    ui.slicesList = makeContainer("slicesList", nullptr, false, 6);
    column->addWidget(ui.slicesList);
    // Keeps a short list at the top of the column instead of letting it spread over the height.
    column->addStretch(1);
    ui.rightColumn = makeScrollArea(content, Scroll::Vertical);
    ui.rightColumn->setObjectName("rightColumn");
    // The same pointer is kept in the Ui and returned. No parent is given here, so the caller has
    // to put the area into a layout or under a parent.
    return ui.rightColumn;
}

}  // namespace norv
