#pragma once
// Saving and loading projects through the file dialogs. Building, writing,
// reading archives and decoding the sample run off the user-interface thread,
// so the window, the timers and the sound go on meanwhile; the busy look and a
// progress bar with Cancel (nothing written, nothing loaded) show the work.
#include <QString>

#include <memory>

#include "io/byte_buffer.h"
#include "widgets/background_work.h"

namespace norv {

// "Save Project": the project as it stands now goes into an archive, written
// where the save dialog says (offered as "slicer_project_<milliseconds since
// 1970>.zip" with the "Norv Project" filter). "Load an audio file first"
// without a sample.
void saveProject();

// "Load Project": asks for an archive and loads it.
void loadProject();

// Loads the archive whose bytes are `file`, read from a file named `fileName`
// (none when it came from elsewhere). The record changes only when the
// whole archive has been read and checked, and then all at once; the views
// follow the announced changes and "Project loaded successfully!" is shown.
// A failure changes nothing and shows "No audio file found in project" or
// "Error loading project: " with a description. When loads or imports overlap,
// only the one asked for last takes effect: a newer one stops the reading.
// The reading goes on under `work` when given (the work that read the file,
// claimed as the request for the sample when the read began), else under
// work of its own.
void loadProjectFromBlob(ByteBuffer file, std::shared_ptr<BusyWork> work = nullptr, const QString& fileName = {});

// The name the project goes by in the window title: the name of the file it
// was last saved as or loaded from, without its extension, for as long as it
// holds the sample it held then (edits keep the sample; an import or a
// recording brings a new one, and undoing a load or an import the one before
// it, with the name that one went by); otherwise the sample's name.
QString projectName();

}  // namespace norv
