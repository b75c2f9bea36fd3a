#include "recording/microphone_list.h"

#include <QComboBox>
#include <QSignalBlocker>

#include "audio/output_stage.h"
#include "io/log.h"
#include "model/state.h"
#include "recording/in_background.h"
#include "recording/recording_texts.h"

namespace norv {

namespace {

// The inputs of `system` (the one the output plays to); none without one.
// Blocks while the sound system answers.
engine::InputListing listMicrophones(const std::optional<OutputSoundSystem>& system) {
    if (!system) return {};
    return engine::listInputDevices(system->api, system->clientName);
}

}  // namespace

void fillMicSelect(QComboBox* select, const std::vector<engine::InputDevice>& inputs) {
    const QSignalBlocker quiet(select);
    select->clear();
    if (state.micDeviceId.empty() && !inputs.empty()) state.micDeviceId = inputs.front().id;
    int chosen = -1;
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        const int position = static_cast<int>(i) + 1;
        select->addItem(microphoneEntryText(QString::fromStdString(inputs[i].label), position),
                        QString::fromStdString(inputs[i].id));
        if (inputs[i].id == state.micDeviceId) chosen = position - 1;
    }
    // A chosen input that is not there any more is shown as no choice.
    select->setCurrentIndex(chosen);
}

void refreshMicSelect(QComboBox* select) {
    inBackground<engine::InputListing>(
        select, [system = outputSoundSystem()] { return listMicrophones(system); }, [select](engine::InputListing& listing) {
        if (!listing.error.empty()) {
            logError("Could not enumerate devices:", listing.error);
            return;
        }
        fillMicSelect(select, listing.devices);
    });
}

void followMicChoice(QComboBox* select) {
    QObject::connect(select, &QComboBox::currentIndexChanged, select, [select](int index) {
        if (index >= 0) state.micDeviceId = select->itemData(index).toString().toStdString();
    });
}

}  // namespace norv
