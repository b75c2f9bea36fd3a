#pragma once
// A finished take saved as a 16-bit stereo WAV file: the save dialog opens
// at once under the time-stamped name; then the file is written from the
// take's capture file off the user-interface thread, so neither a long take
// nor its encoding holds the window up. It is the program's busy work, with
// its progress window when the writing lasts longer than half a second; its
// Cancel leaves no file.
#include <QString>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "io/capture_file.h"
#include "widgets/background_work.h"

namespace norv {

// `done` runs on the user-interface thread with the written file's path, or
// none when the dialog was cancelled, the writing cancelled or failed (a
// failure is logged and shown). The capture file is gone by then. The
// progress window shows once the writing has lasted `progressAfter`.
void saveTake(std::shared_ptr<CaptureFile> take, std::uint32_t sampleRate,
              std::function<void(std::optional<QString> written)> done,
              std::chrono::milliseconds progressAfter = kProgressDelay);

}  // namespace norv
