#pragma once
// The microphone selector (`micSelect`): filled from the sound system's
// inputs, its choice kept in state.micDeviceId for the next recording.
#include <vector>

#include "audio/engine/device/input_devices.h"

class QComboBox;

namespace norv {

// Refills the selector with `inputs` (the choice shown is state.micDeviceId;
// the first input becomes the choice when none was made).
void fillMicSelect(QComboBox* select, const std::vector<engine::InputDevice>& inputs);

// Asks for the inputs off the user-interface thread and refills the selector
// when they arrive; a failure is logged and changes nothing.
void refreshMicSelect(QComboBox* select);

// Makes choosing an entry set state.micDeviceId.
void followMicChoice(QComboBox* select);

}  // namespace norv
