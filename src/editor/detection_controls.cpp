// The "Transient Sensitivity" section: the slider's read-out and Auto Detect.
#include <QLabel>
#include <QPushButton>

#include "app/startup_hooks.h"
#include "app/ui.h"
#include "widgets/value_slider.h"
#include "editor/editor_actions.h"
#include "editor/transient_detection.h"

namespace norv {

// The slider and the button must already be in ui(), as they are the senders here. Each also
// serves as context object, so its connection ends with it.
void wireDetectionControls() {
    const Ui& controls = ui();
    QObject::connect(controls.sensitivity, &ValueSlider::realValueChanged, controls.sensitivity, [](double value) {
        ui().sensitivityValue->setText(QString::fromStdString(sensitivityReadout(value)));
    });
    // The sensitivity is read at the click, not when connecting.
    QObject::connect(controls.detectBtn, &QPushButton::clicked, controls.detectBtn,
                     [] { detectTransients(ui().sensitivity->realValue()); });
}

}  // namespace norv
