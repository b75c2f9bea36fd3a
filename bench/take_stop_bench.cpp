// Stopping a multi-tempo take of 10 seconds and of 10 minutes: the take is
// captured block by block as the recorder keeps it (synthetic stereo blocks
// at 48 kHz, handed over as fast as they can be written), then stopped: the
// save dialog answers at once and the WAV file is written while the event
// loop runs. Reports the longest gap between two turns of the event loop
// from the press of Stop until the file is complete (the window's thread
// must never be held for more than 16 ms) and the peak growth of the
// resident memory over the capture and the stop (it must not grow with the
// take's length).
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <memory>
#include <string>

#include "bench_dialogs.h"
#include "model/state.h"
#include "multitempo/multitempo_take.h"
#include "multitempo/take_saving.h"

namespace {

using namespace norv;
using norv::bench::BenchDialogs;

constexpr double kRate = 48000;

// The process's resident set, and its peak since the last reset, in bytes.
long long statusBytes(const std::string& field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(field + ":", 0) == 0) return std::stoll(line.substr(field.size() + 1)) * 1024;
    return 0;
}
void resetPeakResident() { std::ofstream("/proc/self/clear_refs") << "5"; }

void captureTake(TakeKeeper& take, double seconds) {
    std::vector<float> left(kTakeBlockFrames), right(kTakeBlockFrames);
    const auto blocks = static_cast<std::size_t>(seconds * kRate / kTakeBlockFrames);
    for (std::size_t n = 0; n < blocks; ++n) {
        for (std::size_t i = 0; i < kTakeBlockFrames; ++i) {
            const double t = static_cast<double>(n * kTakeBlockFrames + i);
            left[i] = static_cast<float>(0.6 * std::sin(0.031 * t));
            right[i] = static_cast<float>(0.4 * std::sin(0.017 * t));
        }
        take.add(state, left.data(), right.data(), kTakeBlockFrames,
                 static_cast<double>((n + 2) * kTakeBlockFrames) / kRate, kRate);
    }
}

void TakeStop(benchmark::State& bench, double seconds) {
    QTemporaryDir folder;
    auto previous = setDialogProvider(std::make_unique<BenchDialogs>(folder.path()));
    double longestGapMs = 0, peakGrowth = 0, stopMs = 0;
    for (auto _ : bench) {
        QCoreApplication::processEvents();
        resetPeakResident();
        const long long residentBefore = statusBytes("VmRSS");
        TakeKeeper take;
        take.begin(state);
        captureTake(take, seconds);

        QString path;
        QElapsedTimer sinceStop, sinceTurn;
        double gap = 0;
        QTimer turns;
        turns.setInterval(0);
        QObject::connect(&turns, &QTimer::timeout, [&] {
            gap = std::max(gap, sinceTurn.nsecsElapsed() / 1e6);
            sinceTurn.restart();
        });
        turns.start();
        sinceStop.start();
        sinceTurn.start();
        saveTake(take.finish(state), static_cast<std::uint32_t>(kRate),
                 [&](std::optional<QString> written) { path = written.value_or("?"); });
        while (path.isEmpty()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        gap = std::max(gap, sinceTurn.nsecsElapsed() / 1e6);
        stopMs = sinceStop.nsecsElapsed() / 1e6;
        longestGapMs = std::max(longestGapMs, gap);
        peakGrowth = std::max(peakGrowth, static_cast<double>(statusBytes("VmHWM") - residentBefore));
        if (QFile(path).size() != 44 + static_cast<qint64>(seconds * kRate) / kTakeBlockFrames * kTakeBlockFrames * 4)
            bench.SkipWithError("the file is not the whole take");
        QFile::remove(path);
    }
    setDialogProvider(std::move(previous));
    bench.counters["longest_gap_ms"] = longestGapMs;
    bench.counters["peak_rss_growth_MB"] = peakGrowth / 1e6;
    bench.counters["stop_to_saved_ms"] = stopMs;
}

void TakeStop_10s(benchmark::State& bench) { TakeStop(bench, 10); }
void TakeStop_10min(benchmark::State& bench) { TakeStop(bench, 600); }
BENCHMARK(TakeStop_10s)->Name("TakeStop/10s")->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(TakeStop_10min)->Name("TakeStop/10min")->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
