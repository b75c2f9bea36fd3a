// Costs of a long sample cut into many slices: the import of a ten-minute
// file, Auto Detect with everything that follows it on the UI thread, a theme
// switch, one scroll step of the slice list, and the memory the slices take.
// The cases named .../accessible run as for a screen-reader user, with Qt's
// accessibility bridge active (scripts/bench-accessible.sh starts what it
// needs); the others run with it off.
#include <benchmark/benchmark.h>

#include <QAbstractEventDispatcher>
#include <QAccessible>
#include <QApplication>
#include <QEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>

#include <cmath>
#include <fstream>
#include <memory>
#include <numbers>
#include <string>

#include "app/main_window.h"
#include "app/startup.h"
#include "audio/engine/audio_buffer.h"
#include "audio_fixtures.h"
#include "bench_dialogs.h"
#include "process_cpu.h"
#include "editor/editor_actions.h"
#include "editor/sample_import.h"
#include "editor/transient_detection.h"
#include "audio/waveform_cache.h"
#include "io/project_archive_file.h"
#include "io/project_document.h"
#include "io/project_files.h"
#include "model/changes.h"
#include "model/history.h"
#include "model/state.h"
#include "support/loop_watchdog.h"
#include "widgets/background_work.h"
#include "widgets/theme.h"

namespace {

using namespace norv;

constexpr double kRate = 48000;
constexpr double kMinutes = 10;
constexpr double kHitSpacing = 0.3;  // seconds: 2,000 hits in ten minutes
constexpr double kSensitivity = kSensitivityStart;

// A ten-minute drum loop at 48 kHz: a hit every 0.3 s, each a step to 0.9
// that rings down as a 180 Hz tone, smooth enough for its region to close
// 0.2 s later. Auto Detect at the start sensitivity finds 2,000 slices.
std::shared_ptr<engine::AudioBuffer> makeDrumLoop() {
    const auto frames = static_cast<std::size_t>(kMinutes * 60 * kRate);
    auto sample = engine::AudioBuffer::create(1, frames, kRate);
    float* x = sample->getChannelData(0);
    const auto hit = static_cast<std::size_t>(kHitSpacing * kRate);
    const auto firstHit = static_cast<std::size_t>(0.05 * kRate);
    for (std::size_t i = 0; i < frames; ++i) {
        if (i < firstHit) continue;
        const double t = static_cast<double>((i - firstHit) % hit) / kRate;
        x[i] = static_cast<float>(0.9 * std::exp(-t * 20) * std::cos(2 * std::numbers::pi * 180 * t));
    }
    return sample;
}

// The loop and its peak cache, made once for all cases.
struct DrumLoop {
    std::shared_ptr<engine::AudioBuffer> sample = makeDrumLoop();
    std::shared_ptr<WaveformCache> cache = generateWaveformCache(*sample, kWaveformPixelsPerLevel, kStartWidth);
};
const DrumLoop& drumLoop() {
    static const DrumLoop loop;
    return loop;
}

// Whatever the change left for the event loop: layouts, the repaint of what
// changed and deferred deletes (which processEvents alone leaves while no
// event loop runs), until nothing is left, as a running event loop would do
// before the next change. One pass can leave a relayout or repaint that the
// first pass posted, which then mixes into the next measured change.
void settle() {
    constexpr int kMostPasses = 10;
    QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
    for (int pass = 0; pass < kMostPasses; ++pass) {
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (!dispatcher->processEvents(QEventLoop::AllEvents)) break;
    }
}

// A shown 1280 x 800 window in the Editor view with the drum loop as its
// sample and no slices.
std::unique_ptr<MainWindow> windowWithDrumLoop() {
    auto window = startNorv(nullptr);
    window->resize(kStartWidth, kStartHeight);
    window->show();
    state.waveformCache = drumLoop().cache;
    state.audioBuffer = drumLoop().sample;
    announce(Change::SampleReplaced);
    settle();
    return window;
}

// `count` even slices over the sample, the list and the views rebuilt.
void cutEvenly(int count) {
    state.slices.clear();
    const double length = state.audioBuffer->duration() / count;
    for (int i = 0; i < count; ++i) {
        auto slice = std::make_shared<Slice>();
        slice->start = i * length;
        slice->end = slice->start + length * 0.8;
        state.slices.push_back(slice);
    }
    announce(Change::SlicesReplaced);
    settle();
}

void endWindow(std::unique_ptr<MainWindow>& window) {
    window.reset();
    state = State{};
    settle();
}

// Whether the case can run in this process: an accessible case needs the
// bridge active, any other needs it off. Says why when not.
bool accessibilityAsAsked(benchmark::State& bench, bool accessible) {
    if (QAccessible::isActive() == accessible) return true;
    bench.SkipWithError(accessible ? "accessibility is off: run it through scripts/bench-accessible.sh"
                                   : "accessibility is on: this case measures the window without it");
    return false;
}

// How many accessible objects Qt has made for widgets so far: a factory that
// makes none counts the requests that reach it.
int& accessibleObjectsMade() {
    static int made = 0;
    static const bool counting = [] {
        QAccessible::installFactory([](const QString&, QObject*) -> QAccessibleInterface* {
            ++made;
            return nullptr;
        });
        return true;
    }();
    (void)counting;
    return made;
}

// Reports the accessible objects made per run of the case.
void countAccessibleObjects(benchmark::State& bench, int before) {
    if (QAccessible::isActive())
        bench.counters["accessible_objects"] =
            (accessibleObjectsMade() - before) / static_cast<double>(bench.iterations());
}

// Import of a ten-minute FLAC file from memory: decoding, the peak cache and
// every view that follows a new sample, until the window has repainted.
void Import10min(benchmark::State& bench, bool accessible) {
    if (!accessibilityAsAsked(bench, accessible)) return;
    const auto path = bench::tenMinuteFile("10min.flac", bench::kFlacEncoding);
    if (path.empty()) return bench.SkipWithError("could not make the fixture with ffmpeg");
    const ByteBuffer bytes = bench::readWholeFile(path);
    auto window = windowWithDrumLoop();
    const double cpuBefore = bench::processCpuSeconds();
    const int objectsBefore = accessibleObjectsMade();
    for (auto _ : bench) {
        bool done = false;
        loadAudioFromArrayBuffer(bytes, "10min.flac", kStartWidth, [&](bool) { done = true; });
        while (!done) QAbstractEventDispatcher::instance()->processEvents(QEventLoop::WaitForMoreEvents);
        settle();
    }
    bench.counters["cpu_seconds"] = (bench::processCpuSeconds() - cpuBefore) / static_cast<double>(bench.iterations());
    countAccessibleObjects(bench, objectsBefore);
    endWindow(window);
}

// Auto Detect from an empty list: detection, the slice list, the header, the
// on-screen keyboard and the waveform with its markers, until the window has
// repainted.
void AutoDetectToList(benchmark::State& bench, bool accessible) {
    if (!accessibilityAsAsked(bench, accessible)) return;
    auto window = windowWithDrumLoop();
    const int objectsBefore = accessibleObjectsMade();
    for (auto _ : bench) {
        bench.PauseTiming();
        clearAllSlices();
        settle();
        bench.ResumeTiming();
        detectTransients(kSensitivity);
        settle();
    }
    bench.counters["slices"] = static_cast<double>(state.slices.size());
    countAccessibleObjects(bench, objectsBefore);
    endWindow(window);
}

// Undo of a Clear over 2,000 detected slices: the slices come back and
// every view with them, until the window has repainted.
void UndoAutoDetect(benchmark::State& bench) {
    auto window = windowWithDrumLoop();
    detectTransients(kSensitivity);
    clearAllSlices();
    settle();
    for (auto _ : bench) {
        undo();
        settle();
        bench.PauseTiming();
        redo();
        settle();
        bench.ResumeTiming();
    }
    undo();
    bench.counters["slices"] = static_cast<double>(state.slices.size());
    endWindow(window);
}

// "Load" of a project of the drum loop cut into 2,000 slices, into a window
// whose list is empty: the archive read off the window's thread, then every
// view rebuilt for the loaded project (the slices come back unfolded) and the
// window repainted. Reports the longest the event loop went without a turn,
// in the window thread's CPU time (target: 16 ms or less).
void LoadRebuild(benchmark::State& bench) {
    auto window = windowWithDrumLoop();
    cutEvenly(2000);
    QTemporaryDir folder;
    auto previous = setDialogProvider(std::make_unique<norv::bench::BenchDialogs>(folder.path()));
    WorkProgress progress;
    writeProjectArchiveFile(folder.filePath("open.zip"), projectDocumentOf(state), *state.audioBuffer, 0, progress);
    double longestBusyMs = 0;
    for (auto _ : bench) {
        bench.PauseTiming();
        clearAllSlices();
        settle();
        test::LoopWatchdog watchdog;
        bench.ResumeTiming();
        loadProject();
        do QAbstractEventDispatcher::instance()->processEvents(QEventLoop::WaitForMoreEvents);
        while (anyWorkRunning());
        settle();
        longestBusyMs = std::max(longestBusyMs, watchdog.longestBusyGap().count() / 1000.0);
    }
    bench.counters["longest_busy_gap_ms"] = longestBusyMs;
    bench.counters["slices"] = static_cast<double>(state.slices.size());
    setDialogProvider(std::move(previous));
    endWindow(window);
}

// Resident memory of this process in MB: now, and at its peak since the
// last reset of the peak.
double statusMegabytes(const std::string& field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(field + ":", 0) == 0) return std::stod(line.substr(field.size() + 1)) / 1024;
    return 0;
}
void resetPeakResident() { std::ofstream("/proc/self/clear_refs") << "5"; }

// What 2,000 slices cost in memory beyond the sample and its peak cache: the
// resident size before the first Auto Detect and after it, and the peak
// during it.
void DetectMemory(benchmark::State& bench) {
    auto window = windowWithDrumLoop();
    double before = 0, after = 0, peak = 0;
    for (auto _ : bench) {
        clearAllSlices();
        settle();
        before = statusMegabytes("VmRSS");
        resetPeakResident();
        detectTransients(kSensitivity);
        settle();
        after = statusMegabytes("VmRSS");
        peak = statusMegabytes("VmHWM");
    }
    bench.counters["rss_before_MB"] = before;
    bench.counters["rss_after_MB"] = after;
    bench.counters["peak_MB"] = peak;
    bench.counters["growth_MB"] = after - before;
    bench.counters["slices"] = static_cast<double>(state.slices.size());
    endWindow(window);
}

// The theme switched back and forth with `count` slices in the list: the
// restyling and everything that follows Change::Theme, until repainted.
void ThemeSwitch(benchmark::State& bench) {
    auto window = windowWithDrumLoop();
    cutEvenly(static_cast<int>(bench.range(0)));
    const Theme start = currentTheme();
    for (auto _ : bench) {
        applyTheme(currentTheme() == Theme::Dark ? Theme::Light : Theme::Dark);
        announce(Change::Theme);
        settle();
    }
    applyTheme(start);
    endWindow(window);
}

// One wheel notch's scroll of the slice list (three lines of the scroll bar),
// down to the end and back up, with the update and repaint that follow.
void SliceListScroll(benchmark::State& bench) {
    auto window = windowWithDrumLoop();
    cutEvenly(static_cast<int>(bench.range(0)));
    QScrollBar* bar = window->findChild<QScrollArea*>("rightColumn")->verticalScrollBar();
    const int notch = 3 * bar->singleStep();
    int direction = 1;
    for (auto _ : bench) {
        if (bar->value() + direction * notch > bar->maximum() || bar->value() + direction * notch < 0)
            direction = -direction;
        bar->setValue(bar->value() + direction * notch);
        settle();
    }
    bench.counters["range_px"] = bar->maximum();
    endWindow(window);
}

}  // namespace

BENCHMARK_CAPTURE(Import10min, plain, false)->Name("Import10min")->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK_CAPTURE(Import10min, accessible, true)
    ->Name("Import10min/accessible")->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(UndoAutoDetect)->Name("Undo/autoDetect2000")->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK_CAPTURE(AutoDetectToList, plain, false)
    ->Name("AutoDetectToList/10min")->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK_CAPTURE(AutoDetectToList, accessible, true)
    ->Name("AutoDetectToList/10min/accessible")->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(DetectMemory)->Name("DetectMemory/10min")->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(ThemeSwitch)->Arg(4)->Arg(12)->Arg(2000)->Unit(benchmark::kMillisecond);
BENCHMARK(SliceListScroll)->Arg(2000)->Unit(benchmark::kMillisecond);
BENCHMARK(LoadRebuild)->Name("LoadRebuild/2000")->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
