// Loading a project archive from untrusted bytes: everything a load does
// before the record changes (ZIP reading, the document's checks, decoding,
// the peak cache), then the adoption into a record of its own. A project that
// loaded must save to an archive that loads back to the very same document
// and a sample of as many channels.
//
// An input that starts like a ZIP file ("PK\3\4") is taken as a whole
// archive. Any other input is packed into an archive by the target, so that
// the document's checks are reached without the archive's CRC in the way:
// the text up to the first NUL byte is project.json. Without a NUL the audio
// entry is a small valid sample; after a NUL, up to kMaxAudioBytes bytes that
// follow it are the audio entry (too short to declare a sample rate, so the
// decoder fails at once), and with none there is no audio entry at all.
// Decoding arbitrary audio at length is the decoder's own target's business.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <span>

#include "fuzz_project.h"
#include "io/project_adoption.h"
#include "io/project_archive_format.h"
#include "io/project_document.h"
#include "io/zip_archive.h"

namespace {

using namespace norv;

constexpr std::ptrdiff_t kMaxAudioBytes = 8;

ByteBuffer packedArchive(std::span<const std::uint8_t> input) {
    static const ByteBuffer validWav = fuzz::fuzzSampleWav();
    const auto nul = std::find(input.begin(), input.end(), std::uint8_t{0});
    const std::span<const std::uint8_t> document(input.begin(), nul);
    if (nul == input.end()) return writeStoredZip({{"audio.wav", validWav}, {"project.json", document}}, 0);
    const auto audioStart = nul + 1;
    const std::span<const std::uint8_t> audio(audioStart, audioStart + std::min(kMaxAudioBytes, input.end() - audioStart));
    if (audio.empty()) return writeStoredZip({{"project.json", document}}, 0);
    return writeStoredZip({{"audio.wav", audio}, {"project.json", document}}, 0);
}

void checkSavedProjectLoadsBack(LoadedProject loaded) {
    State record;
    adoptLoadedProject(record, std::move(loaded));
    const ProjectDocument saved = projectDocumentOf(record);
    const ByteBuffer archive = buildProjectArchive(saved, *record.audioBuffer, 0);
    try {
        const LoadedProject again = readProjectArchive(archive, fuzz::kRate, fuzz::kWindowWidth);
        if (projectDocumentText(again.document) != projectDocumentText(saved)) std::abort();
        if (again.sample->numberOfChannels() != record.audioBuffer->numberOfChannels()) std::abort();
        if (!again.leftOut.empty()) std::abort();  // nothing Norv writes is left out
    } catch (const ProjectLoadError& e) {
        std::fprintf(stderr, "a saved project does not load: %s\n", e.what());
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> input(data, size);
    const bool wholeArchive = size >= 4 && std::memcmp(data, "PK\3\4", 4) == 0;
    const ByteBuffer packed = wholeArchive ? ByteBuffer() : packedArchive(input);
    const std::span<const std::uint8_t> archive = wholeArchive ? input : std::span<const std::uint8_t>(packed);
    try {
        checkSavedProjectLoadsBack(readProjectArchive(archive, fuzz::kRate, fuzz::kWindowWidth));
    } catch (const ProjectLoadError&) {
        // Refused with a description: what the program shows the user.
    }
    return 0;
}
