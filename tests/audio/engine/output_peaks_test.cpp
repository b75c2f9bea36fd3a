// The destination's peaks: the loudest sample of each channel since they were
// last taken, and which server speaks the PulseAudio protocol.
#include <gtest/gtest.h>

#include <cstdlib>

#include "audio/engine/device/pulse_server.h"
#include "render_fixture.h"

namespace norv::engine::test {
namespace {

// The loud samples lie in different quanta, 100 in the first and 700 in the sixth, so a peak has
// to be carried across quanta rather than replaced by the latest one.
TEST(OutputPeaks, HoldTheLoudestSampleOfEachChannelUntilTaken) {
    OfflineAudioContext context(2, 1024, kRate);
    auto buffer = context.createBuffer(2, 1024, kRate);
    buffer->getChannelData(0)[700] = -0.8f;  // the sign does not count
    buffer->getChannelData(0)[100] = 0.5f;
    buffer->getChannelData(1)[900] = 0.25f;
    auto source = context.createBufferSource();
    source->setBuffer(buffer);
    source->connect(context.destination());
    source->start(0);
    OutputPeaks& peaks = context.destination()->peaks();
    EXPECT_EQ(peaks.peek(0), 0.0f);
    context.startRendering();
    // peek leaves the peak in place, so the take after it still finds 0.8. take clears only its
    // own channel: channel 1 keeps 0.25 until it is taken, and a second take of channel 0 gives 0.
    EXPECT_EQ(peaks.peek(0), 0.8f);
    EXPECT_EQ(peaks.take(0), 0.8f);
    EXPECT_EQ(peaks.take(1), 0.25f);
    EXPECT_EQ(peaks.take(0), 0.0f);
}

TEST(OutputPeaks, AMonoOutputShowsInBothChannels) {
    OfflineAudioContext context(1, 128, kRate);
    auto source = context.createBufferSource();
    source->setBuffer(constantBuffer(128, 0.5f));
    source->connect(context.destination());
    source->start(0);
    context.startRendering();
    EXPECT_EQ(context.destination()->peaks().take(0), 0.5f);
    EXPECT_EQ(context.destination()->peaks().take(1), 0.5f);
}

TEST(PulseServer, PipeWiresPulseServerIsToldApart) {
    // The name begins with PulseAudio in both cases, so the mention of PipeWire has to decide.
    EXPECT_EQ(pulseServerKindOf("PulseAudio (on PipeWire 0.3.65)"), "PipeWire");
    EXPECT_EQ(pulseServerKindOf("pulseaudio"), "PulseAudio");
    EXPECT_EQ(pulseServerKindOf(""), "PulseAudio");
}

TEST(PulseServer, NoServerIsNoAnswer) {
    // A socket path that does not exist makes the connection fail. The variable belongs to the
    // whole process, so it is removed again before other tests run.
    setenv("PULSE_SERVER", "unix:/nonexistent/norv-no-pulse", 1);
    EXPECT_EQ(pulseServerKind(std::chrono::milliseconds(300)), std::nullopt);
    unsetenv("PULSE_SERVER");
}

}  // namespace
}  // namespace norv::engine::test
