// Writes the seed corpus of project_archive_fuzz into the folder given:
// archives of a few projects as the program saves them, their documents
// alone (packed by the target with a valid sample), and a document followed
// by a NUL and the sample's WAV bytes (packed with those as the audio entry).
#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>

#include "editor/waveform_cache.h"
#include "fuzz_project.h"
#include "io/project_archive_format.h"
#include "io/project_document.h"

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
        s.start = 0.003 * i;
        s.end = 0.003 * i + 0.004;
        s.pitch = std::pow(2.0, (i * 7 - 10) / 12.0);
        s.volume = 0.25 * i;
        s.pan = -0.5 + 0.3 * i;
        s.enabled = i != 2;
        s.mode = i % 2 ? SliceMode::Loop : SliceMode::Shot;
        s.fadeIn = i * 30;
        s.fadeOut = i * 60;
        d.slices.push_back(s);
    }
    d.slices.push_back({0.012, 0.006});  // edges the wrong way round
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

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <corpus folder>\n", argv[0]);
        return 2;
    }
    const std::string folder = argv[1];
    const auto sample = fuzz::fuzzSample();
    ProjectDocument withoutCache = fullDocument(*sample);
    withoutCache.waveformCache = nullptr;
    const ProjectDocument documents[] = {fullDocument(*sample), withoutCache, minimalDocument()};
    int n = 0;
    for (const ProjectDocument& document : documents) {
        const std::string name = folder + "/" + std::to_string(n++);
        const ByteBuffer archive = buildProjectArchive(document, *sample, 1735689600);
        writeFile(name + ".zip", archive.data(), archive.size());
        const std::string text = projectDocumentText(document);
        writeFile(name + ".json", text.data(), text.size());
    }
    const ByteBuffer wav = fuzz::fuzzSampleWav();
    std::string withAudio = projectDocumentText(minimalDocument());
    withAudio.push_back('\0');
    withAudio.append(wav.begin(), wav.end());
    writeFile(folder + "/with_audio.bin", withAudio.data(), withAudio.size());
    return 0;
}
