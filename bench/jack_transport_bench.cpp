// The cost of following the JACK transport, per period: on the real-time
// thread the transport's query and the hand-over of the reading; then the
// grid arithmetic that turns a reading into the frames of the period's steps.
// Needs a JACK server (JACK_DEFAULT_SERVER); without one the case says so.
#include <benchmark/benchmark.h>

#include <jack/jack.h>
#include <unistd.h>

#include <string>

#include "audio/engine/device/jack_transport.h"
#include "audio/engine/device/seqlocked.h"
#include "sequencer/scheduler/followed_grid.h"

namespace {

using namespace norv;

void JackTransportPeriod(benchmark::State& bench) {
    jack_status_t status{};
    const std::string name = "norv-bench-transport-" + std::to_string(getpid());
    jack_client_t* client = jack_client_open(name.c_str(), JackNoStartServer, &status);
    if (!client) {
        bench.SkipWithError("no JACK server");
        return;
    }
    const engine::JackPeriod period{256, jack_get_sample_rate(client), 0, client};
    engine::Seqlocked<engine::TransportPosition> published;
    FollowedGrid grid;
    std::int64_t frame = 0, placed = 0;
    for (auto _ : bench) {
        engine::TransportPosition p = engine::queryTransport(client, period);
        // A rolling master at 97 BPM, as the follower sees one.
        p.motion = engine::TransportPosition::Motion::Rolling;
        p.frame = frame;
        p.bbt = true;
        p.bpm = 97;
        const double ticks = frame * 97 * 1920 / (60 * p.sampleRate);
        p.beat = static_cast<int>(ticks / 1920) % 4 + 1;
        p.bar = static_cast<int>(ticks / 7680) + 1;
        p.tick = static_cast<int>(ticks) % 1920;
        published.store(p);
        const engine::TransportPosition read = published.load();
        grid.observe(read, 120);
        for (std::int64_t s = grid.firstStepFrom(static_cast<double>(read.frame));
             grid.frameOfStep(s) < read.frame + 256; ++s) {
            benchmark::DoNotOptimize(patternPlace(s, grid.stepsPerBar(), 16));
            ++placed;
        }
        frame += 256;
    }
    bench.counters["steps"] = static_cast<double>(placed);
    jack_client_close(client);
}
BENCHMARK(JackTransportPeriod)->Unit(benchmark::kMicrosecond);

}  // namespace
