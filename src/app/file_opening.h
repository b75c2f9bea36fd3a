#pragma once
// Files the user names outside the dialogs, on the command line or by a drop:
// a project archive (a ZIP archive holding "project.json", whatever its name)
// is loaded as "Load Project" loads it, anything else is imported as "Import"
// imports it, each with its own notices. Over unsaved changes the user is
// asked first. The file is read and recognised off the user-interface thread,
// as busy work with Cancel; it is a request for the sample from the start, so
// an import or a load asked for meanwhile is the newer one.
#include <QStringList>

namespace norv {

// Opens the first of `paths` into a window `windowWidth` wide; when there are
// more, a notice names the others, which are not opened.
void openFiles(const QStringList& paths, double windowWidth);

// "Only one file is opened at a time. Not opened: b.wav, c.wav" for the
// files after the first.
QString notOpenedNotice(const QStringList& paths);


}  // namespace norv
