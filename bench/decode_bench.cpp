// Decoding a 10-minute stereo 44.1 kHz file to 48 kHz planar float: the engine's
// decoder (from memory) beside the ffmpeg command line doing the same conversion
// (decode, resample to 48 kHz float, discard). The files are made once with
// ffmpeg and kept in the temp folder between runs. Besides wall time, cpu_seconds
// gives the CPU time per decode (the engine's process, or the ffmpeg child).
#include "audio/engine/decoding/decoder.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <time.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr double kTargetRate = 48000.0;

// Tone plus noise on both channels, different on each, 10 minutes.
fs::path fixture(const std::string& name, const std::string& encoding) {
    const fs::path folder = fs::temp_directory_path() / "norv-bench-cache";
    const fs::path path = folder / name;
    if (fs::exists(path)) return path;
    fs::create_directories(folder);
    const fs::path partial = folder / ("partial-" + name);
    const std::string command =
        "ffmpeg -nostdin -v error -y -f lavfi -i "
        "'aevalsrc=0.3*sin(2*PI*220*t)+0.1*(random(0)-0.5)|0.3*sin(2*PI*330*t)+0.1*(random(1)-0.5)"
        ":s=44100:d=600' " + encoding + " '" + partial.string() + "'";
    if (std::system(command.c_str()) != 0) return {};
    fs::rename(partial, path);
    return path;
}

double seconds(const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) * 1e-6; }

double processCpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

double childrenCpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

std::vector<uint8_t> readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void decodeInMemory(benchmark::State& state, const char* name, const char* encoding) {
    const fs::path path = fixture(name, encoding);
    if (path.empty()) return state.SkipWithError("could not make the fixture with ffmpeg");
    const std::vector<uint8_t> bytes = readFile(path);
    double audio = 0.0;
    const double cpuBefore = processCpuSeconds();
    for (auto _ : state) {
        auto buffer = norv::engine::decodeAudio(bytes.data(), bytes.size(), kTargetRate);
        audio = buffer->duration();
        benchmark::DoNotOptimize(buffer->getChannelData(0));
    }
    state.counters["cpu_seconds"] = (processCpuSeconds() - cpuBefore) / double(state.iterations());
    state.counters["audio_seconds"] = audio;
}

void decodeWithCommandLine(benchmark::State& state, const char* name, const char* encoding) {
    const fs::path path = fixture(name, encoding);
    if (path.empty()) return state.SkipWithError("could not make the fixture with ffmpeg");
    const std::string command = "ffmpeg -nostdin -v error -i '" + path.string() +
                                "' -ar 48000 -c:a pcm_f32le -f null -";
    const double cpuBefore = childrenCpuSeconds();
    for (auto _ : state)
        if (std::system(command.c_str()) != 0) return state.SkipWithError("ffmpeg failed");
    state.counters["cpu_seconds"] = (childrenCpuSeconds() - cpuBefore) / double(state.iterations());
}

constexpr const char* kMp3 = "-c:a libmp3lame -b:a 192k";
constexpr const char* kFlac = "-c:a flac";

BENCHMARK_CAPTURE(decodeInMemory, mp3, "10min.mp3", kMp3)
    ->Name("Decode/mp3")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(decodeWithCommandLine, mp3, "10min.mp3", kMp3)
    ->Name("Decode/mp3_ffmpeg_cli")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(decodeInMemory, flac, "10min.flac", kFlac)
    ->Name("Decode/flac")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(decodeWithCommandLine, flac, "10min.flac", kFlac)
    ->Name("Decode/flac_ffmpeg_cli")->Unit(benchmark::kMillisecond);

}  // namespace
