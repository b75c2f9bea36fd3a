#pragma once
// A finished microphone recording becomes the sample as an imported file
// does: its capture file is read back as a float WAV file, decoded and given
// its peak cache for a window `windowWidth` wide, all off the window's thread
// under the busy look, and the capture file goes once read. A recording that
// cannot be read or decoded is logged and told, and the sample stays as it was.
#include <cstdint>
#include <memory>

namespace norv {

class CaptureFile;

void adoptRecording(std::shared_ptr<CaptureFile> capture, std::uint32_t sampleRate, double windowWidth);

}  // namespace norv
