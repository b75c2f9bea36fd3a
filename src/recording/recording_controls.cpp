#include "recording/recording_controls.h"

#include <QComboBox>
#include <QPushButton>

#include "widgets/widget_helpers.h"

namespace norv {

QPushButton* makeRecordButton() {
    QPushButton* button = makeButton("recBtn", "● REC");
    setRole(button, "record");
    return button;
}

QComboBox* makeMicSelect() {
    auto* select = new QComboBox;
    select->setObjectName("micSelect");
    select->setAccessibleName("Microphone");
    select->addItem("🎙 Default Microphone", QString());
    // Long device names must not widen the column.
    select->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    select->setMinimumContentsLength(8);
    return select;
}

}  // namespace norv
