// Saving and loading a project with a 10-minute 48 kHz sample cut into 64
// slices, each with a pattern row and a multi-tempo slot, and its peak cache.
// ProjectArchiveInMemory: copying the project out of the record and building
// the archive (WAV, document, ZIP) in memory, as the fuzzing and the tests do;
// the save itself writes it straight into its file (file_work_bench.cpp). ProjectLoad:
// reading that archive (ZIP, document checks, decoding, cache check) and
// putting it in place of the record's project. ProjectLoad/10min_flac: reading
// an archive another program made, whose audio entry is a 10-minute stereo
// FLAC (its frames are counted before they are decoded for the sample).
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

#include "audio/engine/audio_buffer.h"
#include "audio_fixtures.h"
#include "audio/waveform_cache.h"
#include "io/project_adoption.h"
#include "io/project_archive_format.h"
#include "io/zip_archive.h"
#include "model/state.h"

namespace {

using namespace norv;

constexpr double kRate = 48000;
constexpr std::size_t kFrames = 600 * 48000;
constexpr int kSlices = 64;
constexpr double kWindowWidth = 1280;

// A project as it stands after import, detection and some programming.
const Project& tenMinuteProject() {
    static const Project project = [] {
        Project p;
        auto sample = engine::AudioBuffer::create(1, kFrames, kRate);
        float* data = sample->getChannelData(0);
        for (std::size_t i = 0; i < kFrames; ++i)
            data[i] = static_cast<float>(0.5 * std::sin(0.0287 * static_cast<double>(i)) *
                                         std::exp(-static_cast<double>(i % 24000) / 6000.0));
        p.waveformCache = generateWaveformCache(*sample, kWaveformPixelsPerLevel, kWindowWidth);
        p.audioBuffer = std::move(sample);
        p.sampleName = "ten_minute_set.wav";
        const double length = 600.0 / kSlices;
        for (int i = 0; i < kSlices; ++i) {
            auto slice = std::make_shared<Slice>();
            slice->start = i * length;
            slice->end = (i + 1) * length;
            slice->pitch = std::pow(2.0, (i % 25 - 12) / 12.0);
            slice->volume = 0.05 * (i % 21);
            p.slices.push_back(slice);
            for (int step = i % 4; step < 16; step += 4) (*currentPattern(p))[i][step] = StepState::Trigger;
            p.multiTempoSlices.push_back({i, 60.0 + i, 80, i % 2 == 0, std::nullopt});
        }
        p.effects.reverb.mix = 12.5;
        return p;
    }();
    return project;
}

const ByteBuffer& tenMinuteArchive() {
    static const ByteBuffer archive = buildProjectArchive(projectDocumentOf(tenMinuteProject()),
                                                          *tenMinuteProject().audioBuffer, 1735689600);
    return archive;
}

void projectSave(benchmark::State& bench) {
    const Project& project = tenMinuteProject();
    for (auto _ : bench) {
        ByteBuffer archive = buildProjectArchive(projectDocumentOf(project), *project.audioBuffer, 1735689600);
        benchmark::DoNotOptimize(archive.data());
    }
    bench.counters["archive_MB"] = static_cast<double>(tenMinuteArchive().size()) / 1e6;
}

void projectLoad(benchmark::State& bench) {
    const ByteBuffer& archive = tenMinuteArchive();
    State record;
    for (auto _ : bench) {
        LoadedProject loaded = readProjectArchive(archive, kRate, kWindowWidth);
        adoptLoadedProject(record, std::move(loaded));
        benchmark::DoNotOptimize(record.audioBuffer.get());
    }
    // The stored cache fits the sample, so it is taken as it is.
    if (record.slices.size() != static_cast<std::size_t>(kSlices) || !record.waveformCache ||
        !(*record.waveformCache == *tenMinuteProject().waveformCache))
        bench.SkipWithError("the loaded project differs from the saved one");
}

void projectLoadOfFlac(benchmark::State& state) {
    const auto path = bench::tenMinuteFile("10min.flac", bench::kFlacEncoding);
    if (path.empty()) return state.SkipWithError("could not make the fixture with ffmpeg");
    const ByteBuffer flac = bench::readWholeFile(path);
    const std::string document = projectDocumentText(projectDocumentOf(tenMinuteProject()));
    const ByteBuffer archive = writeStoredZip(
        {{"audio.flac", flac}, {kProjectDocumentEntry, {reinterpret_cast<const std::uint8_t*>(document.data()), document.size()}}},
        1735689600);
    for (auto _ : state) {
        LoadedProject loaded = readProjectArchive(archive, kRate, kWindowWidth);
        benchmark::DoNotOptimize(loaded.sample.get());
    }
    state.counters["archive_MB"] = static_cast<double>(archive.size()) / 1e6;
}

}  // namespace

BENCHMARK(projectSave)->Name("ProjectArchiveInMemory/10min")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(projectLoad)->Name("ProjectLoad/10min")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(projectLoadOfFlac)->Name("ProjectLoad/10min_flac")->Unit(benchmark::kMillisecond)->UseRealTime();
