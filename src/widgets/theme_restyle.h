#pragma once
// Puts a new style sheet in force. Qt restyles an application-wide change by
// visiting every widget once for each of its ancestors, and matches every
// widget against the application's sheet besides its own: so the sheet never
// goes to the application. Each window takes it as its own as it shows, and
// while on screen at a switch, which restyles every widget once.
//
// A window may be divided into theme regions: then the sheet goes to each
// region instead of the window, to those on screen at once and to a hidden
// one (a view in the background) as it shows, so that nobody waits for the
// restyle of what they do not see. The rest of the window takes no sheet: it
// paints itself in the theme's colours or has colours of its own, and the
// window's background is the application palette's.
//
// The sheets of both themes differ in colours alone: a switch keeps every
// size, and lays nothing out again.
#include <QString>

class QWidget;

namespace norv {

void restyle(const QString& sheet);

// Makes `region` (a part of a window) take the sheet in force as its own,
// now and after every switch.
void markThemeRegion(QWidget* region);

}  // namespace norv
