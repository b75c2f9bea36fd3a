#pragma once
// A restyle of a widget (a new style sheet of its own, say) re-polishes it and
// everything in it. While the widget is hidden, nobody sees that: the restyle
// waits until it next shows, and of several restyles asked for meanwhile only
// the last one runs.
#include <functional>

class QWidget;

namespace norv {

// Runs `restyle` now when `widget` is on screen, else as it next shows.
void restyleWhenShown(QWidget* widget, std::function<void()> restyle);

}  // namespace norv
