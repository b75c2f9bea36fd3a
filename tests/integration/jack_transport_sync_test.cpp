// The sequencer and the JACK transport on the JACK test server, judged by a
// client of the test's own that records the program's output beside the
// transport's position in every period: following a timebase master through
// a start, a stop, a relocation to bar 3 and a tempo change from 120 to 97
// BPM, every onset on the master's grid; and as the master itself, the
// published bar/beat/tick on the steps the program plays.
#include <gtest/gtest.h>

#include <QEventLoop>
#include <QLabel>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <iostream>
#include <sstream>

#include "audio/engine/audio_buffer.h"
#include "audio/effects/slice_effects.h"
#include "model/state.h"
#include "sequencer/sequencer_actions.h"
#include "sequencer/scheduler/sync_choice.h"
#include "sequencer/scheduler/transport.h"
#include "sequencer/transport_row.h"
#include "support/jack_output.h"
#include "support/jack_transport_client.h"
#include "support/test_env.h"

namespace norv::test {
namespace {

using Move = JackTransportClient::Move;
using Kind = Move::Kind;

// Frames where a sound begins after at least 200 silent frames.
std::vector<std::size_t> onsets(const std::vector<float>& samples) {
    std::vector<std::size_t> found;
    std::size_t silent = 200;
    for (std::size_t i = 0; i < samples.size(); ++i) {
        if (std::abs(samples[i]) > 1e-4f) {
            if (silent >= 200) found.push_back(i);
            silent = 0;
        } else {
            ++silent;
        }
    }
    return found;
}

// Where a recorded frame lay on the transport: its frame, if it rolled.
std::optional<std::int64_t> transportFrameOf(const std::vector<JackTransportClient::Period>& periods, std::size_t at) {
    auto after = std::upper_bound(periods.begin(), periods.end(), at,
                                  [](std::size_t i, const JackTransportClient::Period& p) { return i < p.captured; });
    if (after == periods.begin()) return std::nullopt;
    const JackTransportClient::Period& p = *std::prev(after);
    if (!p.rolling) return std::nullopt;
    return p.frame + static_cast<std::int64_t>(at - p.captured);
}

// The stretches of transport frames that rolled, [from, to).
std::vector<std::pair<std::int64_t, std::int64_t>> rolledStretches(const std::vector<JackTransportClient::Period>& periods,
                                                                    unsigned frames) {
    std::vector<std::pair<std::int64_t, std::int64_t>> stretches;
    for (const auto& p : periods) {
        if (!p.rolling) continue;
        if (!stretches.empty() && stretches.back().second == p.frame) stretches.back().second += frames;
        else stretches.emplace_back(p.frame, p.frame + frames);
    }
    return stretches;
}

class TransportOnJack : public ::testing::Test {
protected:
    void SetUp() override {
        if (!jackServerAvailable()) GTEST_SKIP() << "no JACK test server";
        QStandardPaths::setTestModeEnabled(true);
        stopSequencer();
        state = State{};
        ASSERT_NO_FATAL_FAILURE(output.open("norv-transport", 1));
        loadClickSlice();
        loadScene(0);
        for (int step = 0; step < 16; ++step) (*currentPattern(state))[0][step] = StepState::Trigger;
    }
    void TearDown() override {
        stopSequencer();
        SyncChoice::instance().setSource(SyncSource::Internal);
        state = State{};
        invalidateSliceEffectsCache();
    }

    void loadClickSlice() {
        auto sample = engine::AudioBuffer::create(1, static_cast<std::size_t>(output.rate * 0.5), output.rate);
        for (std::size_t i = 0; i < static_cast<std::size_t>(output.rate * 0.01); ++i) sample->getChannelData(0)[i] = 0.5f;
        state.audioBuffer = sample;
        auto slice = std::make_shared<Slice>();
        slice->end = 0.01;
        slice->fadeOut = 2;
        state.slices = {slice};
        invalidateSliceEffectsCache();
    }

    std::unique_ptr<JackTransportClient> openClient(std::vector<JackTransportClient::TempoChange> tempo, double seconds) {
        auto client = std::make_unique<JackTransportClient>("norv-transport-judge-" + std::to_string(getpid()),
                                                            std::move(tempo), output.frames(seconds));
        EXPECT_TRUE(client->ok());
        EXPECT_TRUE(client->connectFrom(output.context->clientName() + ":out_1"));
        return client;
    }

    // Runs the event loop until `done` or `limitMs` pass.
    static bool runUntil(const std::function<bool()>& done, int limitMs) {
        QEventLoop loop;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (done()) loop.quit();
        });
        poll.start(5);
        QTimer::singleShot(limitMs, &loop, [&] { loop.exit(1); });
        return loop.exec() == 0;
    }
    static void runFor(int ms) { runUntil([] { return false; }, ms); }

    JackOutputCapture output;
};

TEST_F(TransportOnJack, FollowingAMasterEveryOnsetLiesOnItsGridThroughStartStopRelocationAndTempoChange) {
    SyncChoice::instance().setSource(SyncSource::JackTransport);
    TransportRow row;  // shows the followed tempo
    ASSERT_TRUE(SequencerTransport::instance().following());
    const double rate = output.rate;
    // 120 BPM: a step is 6000 frames, a bar 96000; bar 4 begins at 288000, from where the tempo is 97.
    const double bar4 = 3 * 96000;
    {
        // Where an earlier take leaves it: stopped far from the start.
        JackTransportClient earlier("norv-transport-earlier-" + std::to_string(getpid()), {}, 4096);
        earlier.start({{Kind::Locate, 400000, -1, 2}});
        ASSERT_TRUE(runUntil([&] { return earlier.scriptDone(); }, 5000));
    }
    auto client = openClient({{0, 120}, {bar4, 97}}, 12);
    const double step97 = rate * 60 / 97 / 4;
    client->start({{Kind::Start, 0, -1, 10},
                   {Kind::Stop, 0, 51000, 0},  // between steps 8 and 9
                   {Kind::Locate, 2 * 96000, -1, 40},
                   {Kind::Start, 0, -1, 20},
                   {Kind::Stop, 0, static_cast<std::int64_t>(bar4 + 9.5 * step97), 0},
                   {Kind::Stop, 0, -1, 40}});
    ASSERT_TRUE(runUntil([&] { return client->scriptDone(); }, 20000)) << "the transport script stalled";
    EXPECT_EQ(row.findChild<QSpinBox*>("bpmInput")->value(), 97);
    EXPECT_TRUE(row.findChild<QSpinBox*>("bpmInput")->isReadOnly());
    runFor(100);
    client->stop();
    EXPECT_FALSE(state.isSequencerPlaying) << "the transport stopped, and so did the sequencer";
    ASSERT_FALSE(client->full()) << "the take outgrew the client's record";

    const auto periods = client->periods();
    std::ostringstream problems;
    std::vector<std::int64_t> heardFrames;
    for (std::size_t at : onsets(client->recorded())) {
        const std::optional<std::int64_t> frame = transportFrameOf(periods, at);
        if (frame) heardFrames.push_back(*frame);
        else problems << "an onset while the transport did not roll, recorded frame " << at << "; ";
    }
    // Every step of the master's grid in the stretches that rolled, at its frame.
    std::vector<double> grid;
    for (const auto& [from, to] : rolledStretches(periods, 256))
        for (double n = std::ceil(client->ticksAt(from) / 480 - 1e-9);; ++n) {
            const double frame = client->frameOfTicks(n * 480);
            if (frame >= to) break;
            grid.push_back(frame);
        }
    // A voice rises from 0 over its fade-in: the frame it starts at is
    // silent, and it is heard from the next.
    double worst = 0;
    if (grid.size() != 9u + 16u + 10u) problems << grid.size() << " steps rolled instead of 35; ";
    if (heardFrames.size() != grid.size()) problems << heardFrames.size() << " onsets for " << grid.size() << " steps; ";
    for (std::size_t i = 0; i < std::min(grid.size(), heardFrames.size()); ++i) {
        const double deviation = heardFrames[i] - 1 - std::round(grid[i]);
        worst = std::max(worst, std::abs(deviation));
        if (deviation != 0) problems << "step " << i << " at " << heardFrames[i] - 1 << ", grid " << grid[i] << "; ";
    }
    RecordProperty("worst_deviation_frames", std::to_string(worst));
    std::cout << "worst deviation from the master's grid: " << worst << " frames\n";
    // A late cycle on a loaded machine loses a period of the output: no take.
    if (client->xruns() > 0 && !problems.str().empty())
        GTEST_SKIP() << client->xruns() << " late cycles during the take: " << problems.str();
    EXPECT_EQ(problems.str(), "");
}

TEST_F(TransportOnJack, AMasterThatGoesStopsTheSequencerWithANoticeBesideTheSyncSelector) {
    SyncChoice::instance().setSource(SyncSource::JackTransport);
    TransportRow row;
    auto master = openClient({{0, 120}}, 4);
    master->start({{Kind::Start, 0, -1, 10}});
    ASSERT_TRUE(runUntil([] { return state.isSequencerPlaying; }, 5000)) << "the sequencer never followed";
    runFor(200);
    master.reset();  // the timebase master's client closes; the transport rolls on
    ASSERT_TRUE(runUntil([] { return !state.isSequencerPlaying; }, 5000));
    EXPECT_EQ(row.findChild<QLabel*>("syncStatus")->text(), "JACK transport: the timebase master has gone");
    runFor(100);
    EXPECT_FALSE(state.isSequencerPlaying) << "the rolling transport is not followed again by itself";
    // Play follows it again, now at Norv's own tempo, and clears the notice.
    startSequencer();
    ASSERT_TRUE(runUntil([] { return state.isSequencerPlaying; }, 5000));
    EXPECT_EQ(row.findChild<QLabel*>("syncStatus")->text(), "");
}

TEST_F(TransportOnJack, AsMasterThePublishedBarBeatTickAgreesWithTheStepsPlayed) {
    SyncChoice::instance().setSource(SyncSource::Internal);
    auto client = openClient({}, 4);
    client->start({});
    runFor(50);
    startSequencer();
    runFor(1500);
    stopSequencer();
    runFor(100);
    client->stop();
    // A late cycle on a loaded machine shifts the transport against the output: no take.
    if (client->xruns() > 0) GTEST_SKIP() << client->xruns() << " late cycles during the take";

    const auto periods = client->periods();
    ASSERT_FALSE(periods.empty());
    EXPECT_FALSE(periods.back().rolling) << "Stop stops the transport";
    std::vector<std::int64_t> heardFrames;
    for (std::size_t at : onsets(client->recorded())) {
        const std::optional<std::int64_t> frame = transportFrameOf(periods, at);
        ASSERT_TRUE(frame) << "an onset while the transport did not roll, recorded frame " << at;
        heardFrames.push_back(*frame);
    }
    ASSERT_GE(heardFrames.size(), 10u);
    // Heard a frame after it starts (the fade-in's first frame is silent).
    const std::int64_t first = heardFrames[0] - 1;
    EXPECT_EQ(first, 0) << "the run begins where the transport rolls from its start";
    for (std::size_t n = 0; n < heardFrames.size(); ++n)
        EXPECT_EQ(heardFrames[n] - 1 - first, static_cast<std::int64_t>(n) * 6000) << "step " << n;

    // In every period from the first step on, the tick count is Norv's: 0.08 ticks a frame from its first step.
    int checked = 0;
    double worst = 0;
    for (const auto& p : periods) {
        if (!p.rolling || p.frame < first || p.frame > heardFrames.back()) continue;
        ASSERT_TRUE(p.bbt) << "no bar/beat/tick at frame " << p.frame;
        EXPECT_EQ(p.bpm, 120);
        const double expected = (p.frame - first) * 0.08;
        const double published = ((p.bar - 1) * 4 + (p.beat - 1)) * 1920.0 + p.tick;
        EXPECT_TRUE(published <= expected + 1e-6 && expected < published + 1)
            << "at frame " << p.frame << ": " << p.bar << "|" << p.beat << "|" << p.tick << ", expected ticks " << expected;
        worst = std::max(worst, std::abs(expected - published) / 0.08);
        ++checked;
    }
    RecordProperty("worst_tick_lag_frames", std::to_string(worst));
    std::cout << "published ticks behind the steps played by at most " << worst << " frames\n";
    EXPECT_GT(checked, 100);
}

}  // namespace
}  // namespace norv::test
