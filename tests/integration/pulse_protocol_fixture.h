#pragma once
// The window started with its output on a PulseAudio-protocol server of the
// test's own: PulseAudio, or a PipeWire session (see PrivateSoundServer).
// No JACK server answers, as on a desktop that runs none. Skipped, saying
// why, where the server cannot start.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "app/window_fixture.h"
#include "audio/engine/audio_context.h"
#include "audio/output_stage.h"
#include "integration/private_jack_server_fixture.h"
#include "support/private_sound_server.h"

namespace norv::test {

struct SoundServerCase {
    PrivateSoundServer::Kind kind;
    const char* status;  // the server's name in the status line
};

inline std::string soundServerCaseName(const ::testing::TestParamInfo<SoundServerCase>& info) {
    return info.param.status;
}

// Both servers, for INSTANTIATE_TEST_SUITE_P with soundServerCaseName.
inline auto pulseProtocolServers() {
    return ::testing::Values(SoundServerCase{PrivateSoundServer::Kind::PulseAudio, "PulseAudio"},
                             SoundServerCase{PrivateSoundServer::Kind::PipeWire, "PipeWire"});
}

class OnPulseProtocolTest : public WindowTest, public ::testing::WithParamInterface<SoundServerCase> {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        server = std::make_unique<PrivateSoundServer>(GetParam().kind);
        if (!server->running()) GTEST_SKIP() << GetParam().status << " cannot start here: " << server->failure();
        pulseServer.emplace("PULSE_SERVER", server->pulseServer());
        noJack.emplace("JACK_DEFAULT_SERVER", uniqueName("norv-no-such-server"));

        start();
        engine::AudioContextOptions options;
        options.backend = engine::AudioContextOptions::Backend::PulseAudio;
        context = std::make_shared<engine::AudioContext>(options);
        ASSERT_TRUE(context->outputDevice().real) << context->outputDevice().description;
        context->resume();
        installOutputContext(context);
    }

    void TearDown() override {
        WindowTest::TearDown();
        if (context) context->close();
        server.reset();
        noJack.reset();
        pulseServer.reset();
    }

    std::unique_ptr<PrivateSoundServer> server;
    std::shared_ptr<engine::AudioContext> context;
    std::optional<ScopedEnv> pulseServer, noJack;
};

}  // namespace norv::test
