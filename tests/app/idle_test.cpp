// With the window open and nothing playing, fading or being dragged, the
// window's thread sleeps: no timer, poll or display-frame request wakes it.
// Nor does the silent device's, when it stands in for a sound system.
#include "app/window_fixture.h"

#include <QAbstractEventDispatcher>
#include <QEventLoop>
#include <QTest>
#include <QTimer>

#include <functional>
#include <string>

#include "audio/engine/audio_buffer.h"
#include "audio/engine/device/silent_device.h"
#include "playing/slice_playing.h"
#include "audio/waveform_cache.h"
#include "model/changes.h"
#include "model/state.h"
#include "support/slice_over.h"
#include "support/thread_wakeups.h"
#include "support/wait_until.h"

namespace norv::test {
namespace {

using namespace std::chrono_literals;

// Five idle seconds may see a handful of wake-ups the platform makes on its
// own (the timer that ends the count is one of them), never one per frame.
constexpr int kIdleMs = 5000;
constexpr int kMostWakeUps = 5;

// How often the window's thread wakes from waiting while its event loop
// runs for `ms` and nothing is done to it.
int wakeUpsOver(int ms) {
    QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
    int wakeUps = 0;
    const auto counting = QObject::connect(dispatcher, &QAbstractEventDispatcher::awake, [&] { ++wakeUps; });
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
    QObject::disconnect(counting);
    return wakeUps;
}

// A 2 s tone with two slices and its peak cache, shown in the window.
void loadSampleWithSlices() {
    auto sample = engine::AudioBuffer::create(1, 96000, 48000);
    float* x = sample->getChannelData(0);
    for (std::size_t i = 0; i < sample->length(); ++i) x[i] = (i / 100) % 2 ? 0.5f : -0.5f;
    state.waveformCache = generateWaveformCache(*sample, kWaveformPixelsPerLevel, kStartWidth);
    state.audioBuffer = sample;
    state.slices = {sliceOver(0.0, 0.1), sliceOver(1.0, 1.1)};
    announce(Change::SampleReplaced);
    announce(Change::SlicesReplaced);
}

struct IdleCase {
    std::string name;
    // What the user did before leaving the window alone.
    std::function<void(WindowControls&)> before;
    // How long what it started may take to finish: a voice's fade and
    // tidy-up, the reverb's tail (2 s) and the output meter falling back.
    std::chrono::milliseconds settling = 3000ms;
};

void PrintTo(const IdleCase& c, std::ostream* out) { *out << c.name; }

class IdleWindowTest : public WindowTest, public ::testing::WithParamInterface<IdleCase> {};

TEST_P(IdleWindowTest, WindowThreadSleepsWhileNothingHappens) {
    start();
    WindowControls c = controls();
    GetParam().before(c);
    pumpEvents(GetParam().settling);
    const long silentDeviceBefore = threadWakeUps(engine::SilentDevice::kThreadName);
    EXPECT_LE(wakeUpsOver(kIdleMs), kMostWakeUps);
    // None when a sound system plays the output instead.
    EXPECT_LE(threadWakeUps(engine::SilentDevice::kThreadName) - silentDeviceBefore, kMostWakeUps);
}

void showSequencer(WindowControls& c) { QTest::mouseClick(c.sequencerTabBtn, Qt::LeftButton); }

INSTANTIATE_TEST_SUITE_P(
    AfterEachKindOfWork, IdleWindowTest,
    ::testing::Values(
        IdleCase{"FreshWindow", [](WindowControls&) {}},
        IdleCase{"SampleInTheEditor", [](WindowControls&) { loadSampleWithSlices(); }},
        // The waveform cannot draw while its view is hidden: it waits for
        // the view to show, not for a frame that may never come.
        IdleCase{"SampleBehindAnotherView",
                 [](WindowControls& c) {
                     showSequencer(c);
                     loadSampleWithSlices();
                 }},
        IdleCase{"SliceHeardToItsEnd",
                 [](WindowControls&) {
                     loadSampleWithSlices();
                     playSlice(0);
                 },
                 7000ms},
        IdleCase{"SequencerStopped",
                 [](WindowControls& c) {
                     loadSampleWithSlices();
                     showSequencer(c);
                     QTest::mouseClick(c.seqPlayBtn, Qt::LeftButton);
                     pumpEvents(300ms);
                     QTest::mouseClick(c.seqStopBtn, Qt::LeftButton);
                 }},
        IdleCase{"MultiTempoStopped",
                 [](WindowControls& c) {
                     loadSampleWithSlices();
                     QTest::mouseClick(c.multiTempoTabBtn, Qt::LeftButton);
                     QTest::mouseClick(c.multiTempoPlayBtn, Qt::LeftButton);
                     pumpEvents(300ms);
                     QTest::mouseClick(c.multiTempoStopBtn, Qt::LeftButton);
                 }}),
    [](const ::testing::TestParamInfo<IdleCase>& info) { return info.param.name; });

}  // namespace
}  // namespace norv::test
