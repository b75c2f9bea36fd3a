#include "support/jack_output.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include "audio/output_stage.h"
#include "model/state.h"
#include "support/captured_sound.h"
#include "support/wait_until.h"

namespace norv::test {

void JackOutputCapture::open(const std::string& name, double captureSeconds) {
    // The output context of an earlier test still holds its client until the
    // new one is installed: a name of its own keeps JACK from renaming this
    // one, which would leave the capture listening to the old client.
    static int opened = 0;
    engine::AudioContextOptions options;
    options.backend = engine::AudioContextOptions::Backend::Jack;
    options.clientName = name + "-" + std::to_string(getpid()) + "-" + std::to_string(++opened);
    context = std::make_shared<engine::AudioContext>(options);
    ASSERT_NE(context->deviceDescription().find("JACK"), std::string::npos) << context->deviceDescription();
    rate = context->sampleRate();
    capture = std::make_unique<JackCapture>(name + "-rec-" + std::to_string(getpid()), 2, frames(captureSeconds));
    ASSERT_TRUE(capture->ok()) << capture->error();
    ASSERT_EQ(capture->connectFrom(options.clientName), 2);
    installOutputContext(context, state.effects);
    context->resume();
}

int JackOutputCapture::record(const std::function<void()>& play) const {
    capture->start();
    play();
    capture->stop();
    return capture->xrunsWhileRecording();
}

bool JackOutputCapture::captureUntil(std::size_t count, std::chrono::milliseconds limit) const {
    return waitUntil([&] { return capture->recordedFrames() >= count; }, limit);
}

void JackOutputCapture::checkHeldAcross(double level, std::size_t from, std::size_t until) const {
    for (unsigned c = 0; c < 2; ++c) {
        SCOPED_TRACE(c == 0 ? "left" : "right");
        HeldSound sound;
        ASSERT_NO_FATAL_FAILURE(checkHeldThenFaded(capture->channel(c), level, frames(0.001), frames(0.05), sound));
        EXPECT_LT(sound.onset + frames(0.001), from);
        EXPECT_GE(sound.fall, until);
    }
}

}  // namespace norv::test
