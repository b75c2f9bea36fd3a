#pragma once
// The Multi-Tempo view (`multitempo-tab`): the transport with Play, Stop and
// REC, and the area of the cards.
class QWidget;

namespace norv {

QWidget* buildMultiTempoPanel();

}  // namespace norv
