#pragma once
// The Multi-Tempo view (`multitempo-tab`): the transport with Play, Stop and
// REC, and the scrolling area of the cards. It owns the players and the
// recorder, and follows the slice list through the change notification.
class QWidget;

namespace norv {

QWidget* buildMultiTempoPanel();

}  // namespace norv
