// Project save and load of a 30-minute sample and "Export WAV" of 2,000
// slices (overdrive and reverb on), run as the window runs them: the click's
// handler, then the event loop turning until the work has ended. Each reports
// the longest the loop went without a turn (target: 16 ms or less), on the wall
// clock and in the window thread's own CPU time, and how far
// the resident memory rose above where it stood before (sampled every 2 ms).
// ProjectSave/10min is the save's own work: the archive written into a new file.
#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <benchmark/benchmark.h>

#include <atomic>
#include <cmath>
#include <fstream>
#include <thread>

#include "audio/engine/audio_buffer.h"
#include "audio/engine/offline_audio_context.h"
#include "audio/output_stage.h"
#include "audio/waveform_cache.h"
#include "bench_dialogs.h"
#include "io/project_archive_file.h"
#include "io/project_archive_format.h"
#include "io/project_files.h"
#include "io/slice_export.h"
#include "model/state.h"
#include "support/loop_watchdog.h"
#include "support/sine_sample.h"
#include "widgets/background_work.h"

namespace {

using namespace norv;
using norv::bench::BenchDialogs;

constexpr double kRate = 48000;

void useProject(double seconds, int slices) {
    state = State{};
    state.audioBuffer = test::sineSample(seconds, kRate);
    state.waveformCache = generateWaveformCache(*state.audioBuffer, kWaveformPixelsPerLevel, 1280);
    state.sampleName = "long_set.wav";
    for (int i = 0; i < slices; ++i) {
        auto slice = std::make_shared<Slice>();
        slice->start = seconds * i / slices;
        slice->end = seconds * (i + 1) / slices;
        state.slices.push_back(slice);
    }
}

long residentBytes() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * 4096;
}

// Runs `start` and turns the loop until the work ends; reports the counters.
template <typename Start>
void measureFlow(benchmark::State& bench, Start start) {
    double longestMs = 0, busyMs = 0, peakGrowthMb = 0;
    for (auto _ : bench) {
        test::LoopWatchdog watchdog;
        const long before = residentBytes();
        std::atomic<long> peak{before};
        std::atomic<bool> sampling{true};
        std::thread sampler([&] {
            while (sampling) {
                peak = std::max(peak.load(), residentBytes());
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
        });
        watchdog.reset();
        start();
        do QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        while (anyWorkRunning());
        longestMs = std::max(longestMs, watchdog.longestGap().count() / 1000.0);
        busyMs = std::max(busyMs, watchdog.longestBusyGap().count() / 1000.0);
        sampling = false;
        sampler.join();
        peakGrowthMb = std::max(peakGrowthMb, static_cast<double>(peak - before) / 1e6);
    }
    bench.counters["longest_gap_ms"] = longestMs;
    bench.counters["longest_busy_gap_ms"] = busyMs;
    bench.counters["peak_rss_growth_MB"] = peakGrowthMb;
}

struct Folder {
    QTemporaryDir dir;
    std::unique_ptr<DialogProvider> previous = setDialogProvider(std::make_unique<BenchDialogs>(dir.path()));
    ~Folder() { setDialogProvider(std::move(previous)); }
};

void projectSaveFlow(benchmark::State& bench) {
    installOutputContext(std::make_shared<engine::OfflineAudioContext>(1, 128, kRate), state.effects);
    useProject(1800, 64);
    Folder folder;
    measureFlow(bench, [] { saveProject(); });
}

void projectLoadFlow(benchmark::State& bench) {
    installOutputContext(std::make_shared<engine::OfflineAudioContext>(1, 128, kRate), state.effects);
    useProject(1800, 64);
    Folder folder;
    WorkProgress progress;
    writeProjectArchiveFile(folder.dir.filePath("open.zip"), projectDocumentOf(state), *state.audioBuffer, 0,
                            progress);
    measureFlow(bench, [] { loadProject(); });
}

void sliceExportFlow(benchmark::State& bench) {
    installOutputContext(std::make_shared<engine::OfflineAudioContext>(1, 128, kRate), state.effects);
    useProject(600, 2000);
    state.effects.overdrive = {60, 50, true};
    state.effects.reverb = {ReverbMode::Long, 30, true};
    Folder folder;
    measureFlow(bench, [] { exportAllSlices(); });
}

// Each save makes a new file, as the suggested name is new at every save
// (replacing a file makes the file system write it out at once).
void projectSaveWork(benchmark::State& bench) {
    useProject(600, 64);
    QTemporaryDir dir;
    int saves = 0;
    for (auto _ : bench) {
        const QString path = dir.filePath(QString("p%1.zip").arg(saves++));
        WorkProgress progress;
        const WriteOutcome outcome = writeProjectArchiveFile(path, projectDocumentOf(state), *state.audioBuffer,
                                                             1735689600, progress);
        if (!outcome.written) bench.SkipWithError("the archive was not written");
        bench.PauseTiming();
        QFile::remove(path);
        bench.ResumeTiming();
    }
}

}  // namespace

BENCHMARK(projectSaveWork)->Name("ProjectSave/10min")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(projectSaveFlow)->Name("ProjectSave/30min")->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(projectLoadFlow)->Name("ProjectLoad/30min")->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(sliceExportFlow)->Name("SliceExportAll/2000")->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
