#pragma once
// The window started with its output on a PulseAudio-protocol server of the
// test's own: PulseAudio, or a PipeWire session (see PrivateSoundServer).
// No JACK server answers, as on a desktop that runs none. Or the output on
// JACK where PipeWire's JACK library stands in for JACK's own, as on a
// desktop whose JACK programs run on PipeWire. Skipped, saying why, where the
// server cannot start.
#include <dlfcn.h>
#include <jack/jack.h>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "app/window_fixture.h"
#include "audio/engine/audio_context.h"
#include "audio/output_stage.h"
#include "model/state.h"
#include "integration/private_jack_server_fixture.h"
#include "support/private_sound_server.h"

namespace norv::test {

struct SoundServerCase {
    PrivateSoundServer::Kind kind;
    const char* status;  // the server's name in the status line
    engine::AudioContextOptions::Backend backend = engine::AudioContextOptions::Backend::PulseAudio;
    const char* name = status;
};

inline std::string soundServerCaseName(const ::testing::TestParamInfo<SoundServerCase>& info) {
    return info.param.name;
}

// Whether the JACK library this process runs with is PipeWire's: the
// pipewire_jack_bridge test runs the JACK case with it on the library path.
inline bool jackIsPipeWiresBridge() {
    Dl_info info{};
    return dladdr(reinterpret_cast<void*>(&jack_client_open), &info) != 0 && info.dli_fname != nullptr &&
           std::string(info.dli_fname).find("pipewire") != std::string::npos;
}

// Norv's own JACK client on a PipeWire session, through its JACK library.
inline auto jackThroughPipeWire() {
    return ::testing::Values(SoundServerCase{PrivateSoundServer::Kind::PipeWire, "JACK",
                                             engine::AudioContextOptions::Backend::Jack, "JackThroughPipeWire"});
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
        const bool onJack = GetParam().backend == engine::AudioContextOptions::Backend::Jack;
        if (onJack && !jackIsPipeWiresBridge())
            GTEST_SKIP() << "runs with PipeWire's JACK library on the library path (the pipewire_jack_bridge test)";
        server = std::make_unique<PrivateSoundServer>(GetParam().kind);
        if (!server->running()) GTEST_SKIP() << GetParam().status << " cannot start here: " << server->failure();
        pulseServer.emplace("PULSE_SERVER", server->pulseServer());
        if (onJack)
            pipeWireSession.emplace("PIPEWIRE_RUNTIME_DIR", server->runtimeDir());
        else
            noJack.emplace("JACK_DEFAULT_SERVER", uniqueName("norv-no-such-server"));

        start();
        engine::AudioContextOptions options;
        options.backend = GetParam().backend;
        context = std::make_shared<engine::AudioContext>(options);
        ASSERT_TRUE(context->outputDevice().real) << context->outputDevice().description;
        context->resume();
        installOutputContext(context, state.effects);
    }

    void TearDown() override {
        WindowTest::TearDown();
        if (context) context->close();
        server.reset();
        noJack.reset();
        pipeWireSession.reset();
        pulseServer.reset();
    }

    std::unique_ptr<PrivateSoundServer> server;
    std::shared_ptr<engine::AudioContext> context;
    std::optional<ScopedEnv> pulseServer, noJack, pipeWireSession;
};

}  // namespace norv::test
