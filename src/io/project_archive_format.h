#pragma once
// The project archive: a ZIP file holding the sample as a mono 16-bit WAV file
// of its first channel under "audio." plus the extension of the sample's
// shown name, then the project document "project.json", then, for a sample
// of more than one channel, its other channels as one 16-bit WAV file
// "audio-channels.wav"; all stored. A reader that takes the first entry
// beginning with "audio." gets the mono file whatever else the archive holds.
// Building one, and reading an untrusted one into a complete project that has
// passed every check, are plain functions that never touch the record; both
// may run on any thread.
#include <cstdint>
#include <ctime>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "io/byte_buffer.h"
#include "io/project_document.h"
#include "io/zip_entry_input.h"

namespace norv {

namespace engine {
class AudioBuffer;
}

// Entries larger than these are refused before they are read.
constexpr std::uint64_t kMaxAudioEntryBytes = std::uint64_t{2} << 30;  // 2 GiB
constexpr std::uint64_t kMaxDocumentBytes = std::uint64_t{64} << 20;   // 64 MiB

// The document's entry.
inline constexpr const char* kProjectDocumentEntry = "project.json";
// The sample's channels after the first, when it has more than one.
inline constexpr const char* kOtherChannelsEntry = "audio-channels.wav";

// "audio." followed by the text after the last "." of the shown name, or by
// the whole name when it has no ".": drums.mp3 is stored as audio.mp3. Path
// separators are left out.
std::string audioEntryName(std::string_view shownName);

// The sample's channels after the first: what kOtherChannelsEntry holds.
std::vector<std::span<const float>> otherChannels(const engine::AudioBuffer& sample);

// The archive: channel 0 of the sample, whole and unscaled, as a WAV file at
// the sample's rate, then the document, then the other channels, if any, as
// one WAV file at that rate; `modified` is each entry's time.
ByteBuffer buildProjectArchive(const ProjectDocument& document, const engine::AudioBuffer& sample,
                               std::time_t modified);

// A project read from an archive, ready to take the record's place.
struct LoadedProject {
    ProjectDocument document;
    std::shared_ptr<engine::AudioBuffer> sample;
    std::shared_ptr<WaveformCache> waveformCache;  // the stored one when it fits the sample, else new
    // Why parts that could not be read were left out: the document's, and
    // other channels that do not decode or do not match the first.
    std::vector<std::string> leftOut;
};

class ProjectLoadError : public std::runtime_error {
public:
    enum class Kind { NoAudio, Unreadable };
    ProjectLoadError(Kind kind, const std::string& description) : std::runtime_error(description), kind_(kind) {}
    Kind kind() const { return kind_; }

private:
    Kind kind_;
};

// Reads an archive: the document from "project.json", the sample from the
// first entry whose name begins with "audio." (found by its content, decoded
// at `sampleRate`) and its other channels from kOtherChannelsEntry when that
// is there and decodes to as many frames; otherwise the sample keeps one
// channel. Slice edges are taken as stored: what lies past the end
// of the sample plays as silence. A stored cache
// that does not fit the sample is replaced by one built at `windowWidth`.
// The audio entries are decoded as they are inflated, into the sample's
// frames, once their data has been checked. The reading tells `control` how
// far it is and stops at its next piece when it asks, throwing
// engine::DecodeStopped.
// Throws ProjectLoadError: Kind::NoAudio when no entry begins with "audio.",
// Kind::Unreadable for everything else, described.
LoadedProject readProjectArchive(std::span<const std::uint8_t> archive, double sampleRate, double windowWidth,
                                 const ReadingControl& control = {});

// Whether the bytes are a project archive: a readable ZIP archive holding
// "project.json". Nothing else is checked.
bool isProjectArchive(std::span<const std::uint8_t> bytes);

// Whether a stored cache can draw this sample: the sample's rate and duration
// (within half a frame), exactly the five levels, each with as many peaks as
// a build at some window width gives for this length, every peak with
// min <= 0 <= max and rms >= 0.
bool waveformCacheFitsSample(const WaveformCache& cache, const engine::AudioBuffer& sample);

}  // namespace norv
