// Decoding a 10-minute stereo 44.1 kHz file to 48 kHz planar float: the engine's
// decoder (from memory) beside the ffmpeg command line doing the same conversion
// (decode, resample to 48 kHz float, discard). Besides wall time, cpu_seconds
// gives the CPU time per decode (the engine's process, or the ffmpeg child).
#include "audio/engine/decoding/decoder.h"
#include "audio_fixtures.h"
#include "process_cpu.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using norv::bench::processCpuSeconds;

// Must match the -ar 48000 in the ffmpeg command, or the two decoders do different work.
constexpr double kTargetRate = 48000.0;

double seconds(const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) * 1e-6; }

// User plus system time of child processes that have ended and been waited for. std::system waits
// for its command, so each ffmpeg run is counted by the time the call returns.
double childrenCpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

void decodeInMemory(benchmark::State& state, const char* name, const char* encoding) {
    const fs::path path = norv::bench::tenMinuteFile(name, encoding);
    if (path.empty()) return state.SkipWithError("could not make the fixture with ffmpeg");
    // Read before the timed loop, so file access stays out of the result.
    const std::vector<uint8_t> bytes = norv::bench::readWholeFile(path);
    double audio = 0.0;
    const double cpuBefore = processCpuSeconds();
    for (auto _ : state) {
        auto buffer = norv::engine::decodeAudio(bytes.data(), bytes.size(), kTargetRate);
        audio = buffer->duration();
        benchmark::DoNotOptimize(buffer->getChannelData(0));
    }
    // The difference covers the whole loop, so it is divided by the iterations: 6 s over 3 of them
    // reports 2 s per decode.
    state.counters["cpu_seconds"] = (processCpuSeconds() - cpuBefore) / double(state.iterations());
    state.counters["audio_seconds"] = audio;
}

void decodeWithCommandLine(benchmark::State& state, const char* name, const char* encoding) {
    const fs::path path = norv::bench::tenMinuteFile(name, encoding);
    if (path.empty()) return state.SkipWithError("could not make the fixture with ffmpeg");
    const std::string command = "ffmpeg -nostdin -v error -i '" + path.string() +
                                "' -ar 48000 -c:a pcm_f32le -f null -";
    // The children's total runs on for the life of the process, so subtracting this reading takes
    // out earlier cases and the ffmpeg run that may just have made the fixture.
    const double cpuBefore = childrenCpuSeconds();
    for (auto _ : state)
        if (std::system(command.c_str()) != 0) return state.SkipWithError("ffmpeg failed");
    state.counters["cpu_seconds"] = (childrenCpuSeconds() - cpuBefore) / double(state.iterations());
}

using norv::bench::kFlacEncoding;
using norv::bench::kMp3Encoding;

// The two cases of a format share a file name and encoding, so whichever runs first makes the
// file, before its timed loop, and the other finds it cached.
BENCHMARK_CAPTURE(decodeInMemory, mp3, "10min.mp3", kMp3Encoding)
    ->Name("Decode/mp3")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(decodeWithCommandLine, mp3, "10min.mp3", kMp3Encoding)
    ->Name("Decode/mp3_ffmpeg_cli")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(decodeInMemory, flac, "10min.flac", kFlacEncoding)
    ->Name("Decode/flac")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(decodeWithCommandLine, flac, "10min.flac", kFlacEncoding)
    ->Name("Decode/flac_ffmpeg_cli")->Unit(benchmark::kMillisecond);

}  // namespace
