/*
 * Turns a slice's list position into its marker's text and line style, reading the selection from
 * the state passed in and the key names from the shared bindings.
 */
#include "editor/waveform/slice_markers.h"

namespace norv {

QString sliceMarkerLabel(int position) {
    const auto& keys = State::keyBindings;
    const QString key = position < static_cast<int>(keys.size()) ? QString::fromStdString(keys[position]) : QString();
    return QString::number(position) + QLatin1Char(' ') + key;
}

SliceMarkerStyle sliceMarkerStyle(const State& s, int position) {
    const QColor color(QString::fromStdString(sliceColor(position)));
    const bool highlighted = s.selectedSlice == position;
    const SliceRef slice = sliceAt(s, position);
    // Tested before the highlight, so a slice that is both keeps width 3 and its band. Without the
    // null test, a position with no slice could match an empty editing selection.
    if (slice && slice == s.selectedSliceForEditing) return {color, 3, highlighted};
    if (highlighted) return {color, 2, true};
    QColor faded = color;
    faded.setAlpha(kOrdinaryMarkerAlpha);
    return {faded, 2, false};
}

}  // namespace norv
