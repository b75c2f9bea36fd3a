// MIDI clock on the JACK test server, as other instruments see it. Sent: a
// recorder client on "Norv clock out" takes every message with the server's
// frame time; Start must come with the first step's sound, every clock at
// start + k × 60 / (bpm × 24) s to the frame whatever the swing, Stop at the
// stop, Song Position Pointer and Continue at a relocation. Followed: a
// sender client plays Start and 24 clocks a beat, each moved by a random
// ±2 ms; after a beat the followed tempo shows as the source's and every
// step sounds within 0.5 ms of the source's ideal grid, also across a
// change from 120 to 90 BPM; a clock that stops coming stops the run.
#include <gtest/gtest.h>

#include <QTimer>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "input/midi/midi_input.h"
#include "model/state.h"
#include "sequencer/clock/clock_message.h"
#include "sequencer/clock/jack_clock_port.h"
#include "sequencer/clock/midi_clock_sync.h"
#include "sequencer/sequencer_actions.h"
#include "sequencer/scenes/pattern_editing.h"
#include "sequencer/scheduler/transport.h"
#include "integration/jack_thread_allocations_fixture.h"
#include "support/click_slices.h"
#include "support/jack_midi_clients.h"
#include "support/jack_output.h"
#include "support/test_env.h"
#include "support/wait_until.h"
#include "support/whole_take.h"

namespace norv::test {
namespace {

using namespace std::chrono_literals;

MidiClockSync& midiClock() { return SequencerTransport::instance().midiClock(); }

std::string uniqueName(const std::string& base) {
    static int n = 0;
    return base + "-" + std::to_string(getpid()) + "-" + std::to_string(++n);
}

class MidiClockOnJack : public ::testing::Test {
protected:
    void SetUp() override {
        if (!jackServerAvailable()) GTEST_SKIP() << "no JACK test server";
        JackThreadAllocations::startMarking();
    }
    void TearDown() override {
        JackThreadAllocations::stopMarking();
        stopSequencer();
        midiClock().setSending(false);
        midiClock().setFollowing(false);
        shutdownMIDI();
        state = State{};
        invalidateSliceEffectsCache();
    }

    // A fresh output and capture, with a click slice triggered on every step.
    void openOutput(double seconds) {
        stopSequencer();
        state = State{};
        output = JackOutputCapture{};
        output.open("norv-clock", seconds);
        if (HasFatalFailure()) return;
        loadClickSlices(output.rate, {0});
        loadScene(0);
        for (int step = 0; step < 16; ++step) (*currentPattern(state))[0][step] = StepState::Trigger;
    }

    // The server's frame times of the captured onsets.
    std::vector<std::uint64_t> heardFrames() const {
        std::vector<std::uint64_t> frames;
        for (std::size_t i : onsets(output.capture->channel(0))) frames.push_back(output.capture->firstFrameTime() + i);
        return frames;
    }

    JackOutputCapture output;
};

// --- Sent ---

std::vector<TimedMidi> withStatus(const std::vector<TimedMidi>& events, unsigned char status) {
    std::vector<TimedMidi> found;
    std::copy_if(events.begin(), events.end(), std::back_inserter(found),
                 [&](const TimedMidi& m) { return m.bytes[0] == status; });
    return found;
}

// Where clock k falls, in frames after clock 0, as the output's clock rounds a time.
std::uint64_t clockOffset(int k, double bpm, double rate) {
    return static_cast<std::uint64_t>(std::ceil(std::round(k * 60.0 / (bpm * 24) * rate * 1024) / 1024));
}

// Describes the clocks that are not at clock 0 + clockOffset(k).
std::string offTheClockGrid(const std::vector<TimedMidi>& clocks, std::uint64_t first, double bpm, double rate) {
    std::ostringstream out;
    for (std::size_t k = 0; k < clocks.size(); ++k)
        if (clocks[k].frame != first + clockOffset(static_cast<int>(k), bpm, rate))
            out << "clock " << k << " at +" << clocks[k].frame - first << ", not +"
                << clockOffset(static_cast<int>(k), bpm, rate) << "; ";
    return out.str();
}

struct SentCase {
    double bpm;
    double swing;
};

class ClockSentOnJack : public MidiClockOnJack, public ::testing::WithParamInterface<SentCase> {};

TEST_P(ClockSentOnJack, StartWithTheFirstStepThenEveryClockOnItsFrameAndStopAtTheStop) {
    const SentCase c = GetParam();
    std::vector<TimedMidi> events;
    std::vector<std::uint64_t> heard;
    TAKE_WHOLE_OR_SKIP([&] {
        openOutput(3.5);
        if (HasFatalFailure()) return 0;
        applyTempoText(state, std::to_string(static_cast<int>(c.bpm)));
        state.swingAmount = c.swing;
        midiClock().setSending(true);
        JackMidiRecorder recorder(uniqueName("norv-clock-rec"));
        EXPECT_TRUE(recorder.connectFrom(output.context->clientName() + ":" + kClockOutPortName));
        pumpEvents(100ms);
        JackThreadAllocations::resetCounts();
        const int xruns = output.record([&] {
            startSequencer();
            output.captureFor(3.0);
            stopSequencer();
            output.captureFor(0.1);
        });
        events = recorder.events();
        heard = heardFrames();
        return xruns + recorder.xruns();
    });

    ASSERT_GE(events.size(), 3u);
    EXPECT_EQ(events.front().bytes[0], kMidiStart);
    ASSERT_FALSE(heard.empty());
    // A voice rises from silence over its fade-in: its first frame is 0.
    EXPECT_EQ(events.front().frame + 1, heard.front()) << "Start goes out with the first step's sound";
    const std::vector<TimedMidi> clocks = withStatus(events, kMidiClock);
    ASSERT_GE(clocks.size(), static_cast<std::size_t>(2.9 * c.bpm / 60 * 24));
    EXPECT_EQ(clocks.front().frame, events.front().frame) << "clock 0 goes with Start";
    EXPECT_EQ(offTheClockGrid(clocks, clocks.front().frame, c.bpm, output.rate), "");
    EXPECT_EQ(events.back().bytes[0], kMidiStop) << "nothing follows the Stop";
    EXPECT_GT(events.back().frame, clocks.back().frame);
    EXPECT_LT(events.back().frame - clocks.back().frame, clockOffset(1, c.bpm, output.rate) + 1)
        << "Stop comes at the stop, before the next clock would have";
    EXPECT_EQ(withStatus(events, kMidiStart).size(), 1u);
    EXPECT_EQ(JackThreadAllocations::allocations.load(), 0) << "sending allocated on JACK's threads";
    EXPECT_EQ(JackThreadAllocations::frees.load(), 0);
}

INSTANTIATE_TEST_SUITE_P(TempoAndSwing, ClockSentOnJack,
                         ::testing::Values(SentCase{120, 0}, SentCase{120, 100}, SentCase{137, 0}, SentCase{137, 100}),
                         [](const auto& info) {
                             return "Bpm" + std::to_string(static_cast<int>(info.param.bpm)) + "Swing" +
                                    std::to_string(static_cast<int>(info.param.swing));
                         });

TEST_F(MidiClockOnJack, ARelocationSendsStopThenSongPositionAndContinueAndTheClocksGoOnFromThere) {
    std::vector<TimedMidi> events;
    TAKE_WHOLE_OR_SKIP([&] {
        openOutput(2.5);
        if (HasFatalFailure()) return 0;
        midiClock().setSending(true);
        JackMidiRecorder recorder(uniqueName("norv-clock-rec"));
        EXPECT_TRUE(recorder.connectFrom(output.context->clientName() + ":" + kClockOutPortName));
        const int xruns = output.record([&] {
            startSequencer();
            output.captureFor(0.8);
            stopSequencer();
            SequencerTransport::instance().startFrom(32);
            output.captureFor(1.0);
            stopSequencer();
            output.captureFor(0.1);
        });
        events = recorder.events();
        return xruns + recorder.xruns();
    });

    const auto pointer = std::find_if(events.begin(), events.end(),
                                      [](const TimedMidi& m) { return m.bytes[0] == kMidiSongPosition; });
    ASSERT_NE(pointer, events.end());
    ASSERT_NE(pointer, events.begin());
    EXPECT_EQ((pointer - 1)->bytes[0], kMidiStop) << "the first run stopped before the pointer";
    EXPECT_EQ(pointer->bytes[1] | (pointer->bytes[2] << 7), 32);
    ASSERT_LT(pointer + 2, events.end());
    EXPECT_EQ((pointer + 1)->bytes[0], kMidiContinue);
    EXPECT_EQ((pointer + 1)->frame, pointer->frame);
    const std::vector<TimedMidi> after = withStatus({pointer + 1, events.end()}, kMidiClock);
    ASSERT_GE(after.size(), 40u);
    EXPECT_EQ(after.front().frame, (pointer + 1)->frame) << "the first clock goes with Continue";
    EXPECT_EQ(offTheClockGrid(after, after.front().frame, 120, output.rate), "");
}

// --- Followed ---

constexpr double kJitterMs = 2.0;

// Start, then `beats` beats at each tempo of `tempos` (24 clocks a beat, each
// moved by up to ±2 ms), then Stop; frames from the schedule's origin.
struct ClockSchedule {
    std::vector<TimedMidi> messages;
    std::vector<double> idealClocks;  // frames, without the movement
};

ClockSchedule clockSchedule(const std::vector<double>& tempos, int beats, double rate, bool stop, unsigned seed) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> jitter(-kJitterMs / 1000 * rate, kJitterMs / 1000 * rate);
    ClockSchedule s;
    const double lead = 0.05 * rate;  // Start comes a little before clock 0
    s.messages.push_back({0, {kMidiStart}, 1});
    double at = lead;
    for (double bpm : tempos)
        for (int k = 0; k < beats * 24; ++k) {
            s.idealClocks.push_back(at);
            s.messages.push_back({static_cast<std::uint64_t>(std::llround(at + jitter(random))), {kMidiClock}, 1});
            at += 60.0 / (bpm * 24) * rate;
        }
    if (stop) s.messages.push_back({static_cast<std::uint64_t>(at), {kMidiStop}, 1});
    return s;
}

class ClockFollowedOnJack : public MidiClockOnJack {
protected:
    // Plays the schedule to the program's MIDI input while it follows, and
    // records the followed tempo as shown, with the server's frame time.
    int follow(const ClockSchedule& schedule, double seconds) {
        openOutput(seconds + 1);
        if (HasFatalFailure()) return 0;
        JackMidiScheduleSender sender(uniqueName("norv-clock-source"), "clock");
        initMIDI();
        midiClock().setFollowing(true);
        EXPECT_TRUE(waitUntil([&] { return sender.connected(); }, 5s)) << "the MIDI input never opened the source";
        period = sender.bufferFrames();
        shown.clear();
        QTimer sample;
        QObject::connect(&sample, &QTimer::timeout, [&] {
            if (const auto bpm = midiClock().followedTempo()) shown.push_back({static_cast<double>(sender.frameTime()), *bpm});
        });
        sample.start(5);
        const int xruns = output.record([&] {
            origin = sender.send(schedule.messages, static_cast<std::uint64_t>(0.2 * output.rate));
            output.captureFor(seconds);
        });
        heard = heardFrames();
        return xruns;
    }

    // The onsets heard for steps whose clock is `from` or later, each against
    // its ideal clock a period later (the input's latency), in frames.
    std::vector<double> misses(const ClockSchedule& schedule, std::size_t fromClock, std::size_t toClock) const {
        std::vector<double> found;
        for (std::size_t k = fromClock; k < std::min(toClock, schedule.idealClocks.size()); k += 6) {
            const double ideal = static_cast<double>(origin) + schedule.idealClocks[k] + period;
            const auto nearest = std::min_element(heard.begin(), heard.end(), [&](auto a, auto b) {
                return std::abs(static_cast<double>(a) - ideal) < std::abs(static_cast<double>(b) - ideal);
            });
            found.push_back(nearest == heard.end() ? 1e9 : static_cast<double>(*nearest) - ideal);
        }
        return found;
    }

    // The tempos shown from the frame time `from` up to `to`.
    std::vector<double> shownBetween(double from, double to) const {
        std::vector<double> found;
        for (const auto& [frame, bpm] : shown)
            if (frame >= from && frame < to) found.push_back(bpm);
        return found;
    }

    struct Shown {
        double frame;
        double bpm;
    };
    std::vector<Shown> shown;
    std::vector<std::uint64_t> heard;
    std::uint64_t origin = 0;
    double period = 0;
};

void reportMisses(const char* what, const std::vector<double>& misses, double rate) {
    double worst = 0, sum = 0;
    for (double m : misses) {
        worst = std::max(worst, std::abs(m));
        sum += m;
    }
    std::printf("%s: %zu steps, worst %.3f ms (%.0f frames), mean %.3f ms\n", what, misses.size(),
                worst / rate * 1000, worst, misses.empty() ? 0 : sum / misses.size() / rate * 1000);
}

TEST_F(ClockFollowedOnJack, AfterOneBeatTheTempoShowsAndEveryStepLiesOnTheSourcesGridAcrossAChangeTo90) {
    ClockSchedule schedule;
    TAKE_WHOLE_OR_SKIP([&] {
        schedule = clockSchedule({120, 90}, 4, 48000, true, 7);
        return follow(schedule, 2.0 + 2.67 + 0.5);
    });

    const double rate = output.rate;
    const std::size_t change = 4 * 24;
    const std::vector<double> first = misses(schedule, 24, change);
    const std::vector<double> second = misses(schedule, change + 24, schedule.idealClocks.size());
    reportMisses("120 BPM after one beat", first, rate);
    reportMisses("90 BPM one beat after the change", second, rate);
    ASSERT_EQ(first.size(), 12u);
    ASSERT_EQ(second.size(), 12u);
    for (std::size_t i = 0; i < first.size(); ++i) EXPECT_LE(std::abs(first[i]), 0.0005 * rate) << "120 BPM step " << i + 4;
    for (std::size_t i = 0; i < second.size(); ++i) EXPECT_LE(std::abs(second[i]), 0.0005 * rate) << "90 BPM step " << i + 4;

    // Shown from a beat after each tempo began (with 20 ms for the window to catch up).
    const double o = static_cast<double>(origin) + period + 0.02 * rate;
    const std::vector<double> at120 = shownBetween(o + schedule.idealClocks[24], o + schedule.idealClocks[change]);
    const std::vector<double> at90 = shownBetween(o + schedule.idealClocks[change + 24], o + schedule.idealClocks.back());
    ASSERT_FALSE(at120.empty());
    ASSERT_FALSE(at90.empty());
    for (double bpm : at120) EXPECT_DOUBLE_EQ(bpm, 120.0);
    for (double bpm : at90) EXPECT_DOUBLE_EQ(bpm, 90.0);
    EXPECT_FALSE(state.isSequencerPlaying) << "the source's Stop stopped the run";
}

TEST_F(ClockFollowedOnJack, AClockThatStopsComingStopsTheRunWithANotice) {
    QString notice;
    QObject::connect(&midiClock(), &MidiClockSync::notice, [&](const QString& text) { notice = text; });
    TAKE_WHOLE_OR_SKIP([&] { return follow(clockSchedule({120}, 2, 48000, false, 3), 1.6); });
    EXPECT_FALSE(state.isSequencerPlaying);
    EXPECT_EQ(notice, QString(kClockLostNotice));
    EXPECT_GE(heard.size(), 8u) << "the two beats played";
    EXPECT_LE(heard.size(), 8u + 2) << "no step guessed more than half a beat past the last clock";
}

}  // namespace
}  // namespace norv::test
