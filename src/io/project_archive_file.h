#pragma once
// Writing a project archive straight into its file: the same archive as
// buildProjectArchive, with the sample encoded as it is written, so no copy of
// the archive is held in memory. Any thread may run it.
#include <QString>

#include <ctime>

#include "io/file_service.h"
#include "io/project_document.h"

namespace norv {

namespace engine {
class AudioBuffer;
}

// Writes the archive of `document` and `sample` at `path`, reporting to
// `progress`. The file appears only when complete: a failure or a cancel
// leaves whatever was at `path` before.
WriteOutcome writeProjectArchiveFile(const QString& path, const ProjectDocument& document,
                                     const engine::AudioBuffer& sample, std::time_t modified,
                                     WorkProgress& progress);

}  // namespace norv
