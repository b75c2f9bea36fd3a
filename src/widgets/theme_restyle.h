#pragma once
// Puts a new style sheet in force. Qt restyles an application-wide change by
// visiting every widget once for each of its ancestors, which makes a theme
// switch in a full window cost many times the widgets it holds. So while a
// window is on screen, the sheet goes to each window on screen as its own,
// which restyles every widget once, and a window shown later takes it when
// it shows. With no window on screen (at start) it goes to the application.
#include <QString>

namespace norv {

void restyle(const QString& sheet);

}  // namespace norv
