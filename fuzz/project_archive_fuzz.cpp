// Loading a project archive from untrusted bytes: everything a load does
// before the record changes (ZIP reading, the document's checks, decoding,
// the peak cache), then the adoption into a record of its own and a check
// that the adopted project's document reads back to the very same text.
//
// An input that starts like a ZIP file ("PK\3\4") is taken as a whole
// archive. Any other input is taken as the text of project.json and packed
// with a small valid sample, so that the document's checks are reached
// without the archive's CRC in the way.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <span>

#include "fuzz_project.h"
#include "io/project_adoption.h"
#include "io/project_archive_format.h"
#include "io/project_document.h"
#include "io/wav_encoder.h"
#include "io/zip_archive.h"

namespace {

using namespace norv;

ByteBuffer archiveOfDocument(const std::uint8_t* text, std::size_t size) {
    static const ByteBuffer wav = [] {
        const auto sample = fuzz::fuzzSample();
        return encodeWavFile(std::span<const float>(sample->getChannelData(0), sample->length()),
                             static_cast<std::uint32_t>(fuzz::kRate));
    }();
    return writeStoredZip({{"audio.wav", wav}, {"project.json", std::span(text, size)}}, 0);
}

void checkDocumentReadsBack(LoadedProject loaded) {
    State record;
    adoptLoadedProject(record, std::move(loaded));
    const std::string text = projectDocumentText(projectDocumentOf(record));
    if (projectDocumentText(parseProjectDocument(text)) != text) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const bool wholeArchive = size >= 4 && std::memcmp(data, "PK\3\4", 4) == 0;
    const ByteBuffer packed = wholeArchive ? ByteBuffer() : archiveOfDocument(data, size);
    const std::span<const std::uint8_t> archive = wholeArchive ? std::span(data, size) : std::span(packed);
    try {
        checkDocumentReadsBack(readProjectArchive(archive, fuzz::kRate, fuzz::kWindowWidth));
    } catch (const ProjectLoadError&) {
        // Refused with a description: what the program shows the user.
    }
    return 0;
}
