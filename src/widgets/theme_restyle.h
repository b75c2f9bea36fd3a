#pragma once
// Puts a new style sheet in force. Qt restyles an application-wide change by
// visiting every widget once for each of its ancestors, which makes a theme
// switch in a full window cost many times the widgets it holds. So while a
// window is on screen, the sheet goes to each window on screen as its own,
// which restyles every widget once, and a window shown later takes it when
// it shows. With no window on screen (at start) it goes to the application.
//
// A window may be divided into theme regions: then the sheet goes to each
// region instead of the window, to those on screen at once and to a hidden
// one (a view in the background) as it shows, so that nobody waits for the
// restyle of what they do not see. The window itself then takes its colours
// from the application palette alone.
//
// The sheets of both themes differ in colours alone: a switch keeps every
// size, and lays nothing out again.
#include <QString>

class QWidget;

namespace norv {

void restyle(const QString& sheet);

// Makes `region` (a part of a window) take the sheet in force as its own.
void markThemeRegion(QWidget* region);

}  // namespace norv
