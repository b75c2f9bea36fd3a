// Writes the seed corpus of project_archive_fuzz into the folder given:
// archives of a few projects as the program saves them, one of them
// re-packed with deflated entries, and the documents alone.
#include <zip.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>

#include "editor/waveform_cache.h"
#include "fuzz_project.h"
#include "io/project_archive_format.h"
#include "io/project_document.h"
#include "io/wav_encoder.h"

namespace {

using namespace norv;

void writeFile(const std::string& path, const void* data, std::size_t size) {
    std::ofstream out(path, std::ios::binary);
    out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
}

ProjectDocument fullDocument(const engine::AudioBuffer& sample) {
    ProjectDocument d;
    d.audioFileName = "drüms (...).mp3";
    d.bpm = 97;
    d.swingAmount = 33.5;
    for (int i = 0; i < 4; ++i) {
        Slice s;
        s.start = 0.01 * i;
        s.end = 0.01 * i + 0.012;
        s.pitch = std::pow(2.0, (i * 7 - 10) / 12.0);
        s.volume = 0.25 * i;
        s.pan = -0.5 + 0.3 * i;
        s.enabled = i != 2;
        s.mode = i % 2 ? SliceMode::Loop : SliceMode::Shot;
        s.fadeIn = i * 30;
        s.fadeOut = i * 60;
        d.slices.push_back(s);
    }
    d.slices.push_back({0.04, 0.03});  // edges the wrong way round
    for (int step = 0; step < 32; step += 3) d.sequencerPattern[0][step] = StepState::Trigger;
    d.sequencerPattern[2] = {{1, StepState::Flame}, {2, StepState::Empty}};
    d.sequencerPattern[40] = {};
    Effects effects;
    effects.compressor = {4.5, 60, false};
    effects.overdrive = {35, 80, true};
    effects.decimator = {6, 45, true};
    effects.reverb = {ReverbMode::Long, 12.5, true};
    effects.bypass = true;
    d.effects = effects;
    d.waveformCache = generateWaveformCache(sample, kWaveformPixelsPerLevel, fuzz::kWindowWidth);
    d.multiTempoSlices = std::vector<MultiTempoSlot>{{0, 90, 55, true, {}}, {3, 300, 0, false, {}}};
    return d;
}

ProjectDocument minimalDocument() {
    ProjectDocument d;
    d.audioFileName = "rec";
    return d;
}

// The same entries, deflated, as another tool re-packs them.
std::string deflated(const std::vector<std::pair<std::string, std::string>>& entries) {
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* target = zip_source_buffer_create(nullptr, 0, 0, &error);
    zip_source_keep(target);
    zip_t* zip = zip_open_from_source(target, ZIP_TRUNCATE, &error);
    for (const auto& [name, data] : entries) {
        zip_source_t* source = zip_source_buffer(zip, data.data(), data.size(), 0);
        const zip_int64_t index = zip_file_add(zip, name.c_str(), source, 0);
        zip_set_file_compression(zip, static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE, 9);
    }
    zip_close(zip);
    zip_stat_t stat;
    zip_stat_init(&stat);
    zip_source_stat(target, &stat);
    std::string bytes(stat.size, '\0');
    zip_source_open(target);
    zip_source_read(target, bytes.data(), bytes.size());
    zip_source_close(target);
    zip_source_free(target);
    return bytes;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <corpus folder>\n", argv[0]);
        return 2;
    }
    const std::string folder = argv[1];
    const auto sample = fuzz::fuzzSample();
    const ProjectDocument documents[] = {fullDocument(*sample), minimalDocument()};
    int n = 0;
    for (const ProjectDocument& document : documents) {
        const ByteBuffer archive = buildProjectArchive(document, *sample, 1735689600);
        writeFile(folder + "/archive" + std::to_string(n) + ".zip", archive.data(), archive.size());
        const std::string text = projectDocumentText(document);
        writeFile(folder + "/document" + std::to_string(n) + ".json", text.data(), text.size());
        ++n;
    }
    const ByteBuffer wav = encodeWavFile(std::span<const float>(sample->getChannelData(0), sample->length()),
                                         static_cast<std::uint32_t>(fuzz::kRate));
    const std::string repacked = deflated({{"project.json", projectDocumentText(minimalDocument())},
                                           {"audio.wav", std::string(wav.begin(), wav.end())}});
    writeFile(folder + "/deflated.zip", repacked.data(), repacked.size());
    return 0;
}
