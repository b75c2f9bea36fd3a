/*
 * Holds the output context and the reverb bus built on it. The first initAudioContext makes a
 * real-time context; setContext stores it, follows its events and announces the device, and only
 * then are the nodes wired. installOutputContext takes the same path with a context it is given.
 * The send gains are remembered apart from the nodes, so a mix set before the stage exists is used
 * when it is built.
 */
#include "audio/output_stage.h"

#include <QCoreApplication>
#include <QPointer>
#include <QSocketNotifier>

#include <cmath>
#include <random>

#include "model/changes.h"
#include "audio/engine/audio_context.h"
#include "audio/output_meter.h"
#include "audio/sound_target.h"
#include "audio/voice.h"
#include "audio/engine/nodes/convolver_node.h"
#include "audio/engine/nodes/gain_node.h"

namespace norv {

namespace {

constexpr double kImpulseSeconds = 2;

std::shared_ptr<engine::BaseAudioContext>& outputContext() {
    static std::shared_ptr<engine::BaseAudioContext> context;
    return context;
}

// Null before the output is opened as well as for an offline context, so callers must handle null.
// Asking does not open the device.
engine::AudioContext* realTimeContext() { return dynamic_cast<engine::AudioContext*>(outputContext().get()); }

// The render thread reads objects that static destructors free (the shared FFT
// plans among them), so the device stops when the application goes away,
// before the program's statics are destroyed.
void closeOutputContext() {
    if (engine::AudioContext* realTime = realTimeContext()) realTime->close();
}

// Calls the real-time context's dispatchEvents on the user-interface thread
// whenever it has events (ended sources, freed nodes, graph changes, a
// device change, the output sounding after silence), and at no other time.
// One watcher, for the context in use.
void followEvents(engine::AudioContext* realTime) {
    static QPointer<QSocketNotifier> watcher;
    // The application owns the watcher and may have deleted it already; the QPointer is then null
    // and this does nothing.
    delete watcher;
    if (!realTime || !QCoreApplication::instance()) return;
    // A static initialiser runs once, so the routine is registered once however many contexts are
    // installed. It closes whichever context is in use at exit.
    static const bool closesAtExit = [] {
        qAddPostRoutine(closeOutputContext);
        return true;
    }();
    (void)closesAtExit;
    watcher = new QSocketNotifier(realTime->eventDescriptor(), QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(watcher, &QSocketNotifier::activated, [] {
        // Looks the context up at each activation instead of capturing it, so the lambda keeps no
        // pointer to a context that may be replaced.
        if (engine::AudioContext* context = realTimeContext()) context->dispatchEvents();
        notifyIfOutputSounded();
    });
}

// The sends of the program's stage: the ones last handed to it.
ReverbSends& programSends() {
    static ReverbSends sends;
    return sends;
}

// Sets the stage's two send gains.
void applyReverbSends(const OutputStage& stage, const ReverbSends& sends) {
    stage.reverbWetGainNode->gain().setValue(static_cast<float>(sends.wet));
    stage.reverbDryGainNode->gain().setValue(static_cast<float>(sends.dry));
}

// The context is stored first because realTimeContext reads it from there, and announced last so
// that listeners find the new one. The reverb nodes of a new context are not built yet at that
// moment.
void setContext(std::shared_ptr<engine::BaseAudioContext> context) {
    outputContext() = std::move(context);
    engine::AudioContext* realTime = realTimeContext();
    if (realTime)
        realTime->setOnOutputDeviceChange([](const engine::OutputDeviceState&) { announce(Change::AudioDevice); });
    followEvents(realTime);
    announce(Change::AudioDevice);
}

// The stage's nodes, its sends set to `sends`.
OutputStage buildOutputStage(engine::BaseAudioContext& context, const ReverbSends& sends) {
    auto convolver = context.createConvolver();
    auto wet = context.createGain();
    auto dry = context.createGain();
    convolver->setBuffer(makeReverbImpulse(context.sampleRate()));  // normalisation stays on

    dry->connect(context.destination());
    // The wet gain sits before the convolver, so turning it down stops new sound from entering
    // while the reverb tail already inside rings out.
    wet->connect(convolver);
    convolver->connect(context.destination());

    auto tap = context.createGain();
    tap->gain().setValue(1);
    dry->connect(tap);
    convolver->connect(tap);

    OutputStage stage{dry, wet, convolver, tap};
    applyReverbSends(stage, sends);
    return stage;
}

}  // namespace

OutputStage& outputStage() {
    static OutputStage stage;
    return stage;
}

engine::BaseAudioContext& initAudioContext() {
    if (!outputContext()) {
        auto context = std::make_shared<engine::AudioContext>();
        context->resume();
        // Must precede initReverbNodes, which calls initAudioContext again: with no context
        // stored, that call would make another one and recurse.
        setContext(std::move(context));
        initReverbNodes();
    }
    return *outputContext();
}

void initReverbNodes() {
    OutputStage& stage = outputStage();
    if (stage.reverbConvolverNode) return;
    engine::BaseAudioContext& context = initAudioContext();
    if (stage.reverbConvolverNode) return;  // a first initAudioContext builds the stage itself
    stage = buildOutputStage(context, programSends());
}

OutputStage makeOutputStage(engine::BaseAudioContext& context, const Effects& effects) {
    return buildOutputStage(context, reverbSendGains(effects));
}

std::string audioStatusText() {
    const engine::AudioContext* realTime = realTimeContext();
    const engine::OutputDeviceState device = realTime ? realTime->outputDevice() : engine::OutputDeviceState{};
    if (device.real) return "Audio: " + device.server;
    return device.retrying ? "Audio: no output — retrying" : "Audio: no output";
}

ReverbSends reverbSendGains(const Effects& effects) {
    if (!effects.reverb.enabled || effects.bypass) return {0, 1};
    // A mix of 30 gives wet 0.3 and dry 0.7; one that is not finite counts as 0, which leaves the
    // sound fully dry. The mix is expected in 0 to 100 and is not clamped here.
    const double mix = std::isfinite(effects.reverb.mix) ? effects.reverb.mix : 0;
    return {mix / 100, (100 - mix) / 100};
}

void updateReverbMix(const Effects& effects) {
    // Remembered even when there is no stage, so changing an effect does not open the audio
    // device.
    programSends() = reverbSendGains(effects);
    const OutputStage& stage = outputStage();
    if (stage.reverbConvolverNode) applyReverbSends(stage, programSends());
}

std::shared_ptr<engine::JackClientHost> outputJackHost() {
    initAudioContext();
    const engine::AudioContext* realTime = realTimeContext();
    return realTime ? realTime->jackHost() : nullptr;
}

// Unlike outputJackHost, this does not open the output. The result is also empty when apiNamed
// does not know the device's API name.
std::optional<OutputSoundSystem> outputSoundSystem() {
    const engine::AudioContext* realTime = realTimeContext();
    if (!realTime) return std::nullopt;
    const engine::OutputDeviceState device = realTime->outputDevice();
    const std::optional<engine::DeviceApi> api = device.real ? engine::apiNamed(device.api) : std::nullopt;
    if (!api) return std::nullopt;
    return OutputSoundSystem{*api, realTime->clientName()};
}

void resumeAudioContext() {
    if (engine::AudioContext* context = realTimeContext(); context && context->state() == "suspended") context->resume();
}

std::shared_ptr<engine::AudioBuffer> makeReverbImpulse(double sampleRate) {
    const auto length = static_cast<std::size_t>(std::llround(sampleRate * kImpulseSeconds));
    auto impulse = engine::AudioBuffer::create(2, length, sampleRate);
    float* left = impulse->getChannelData(0);
    float* right = impulse->getChannelData(1);
    std::mt19937 random{std::random_device{}()};
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    for (std::size_t i = 0; i < length; ++i) {
        // The envelope is 1 at the first sample, about 0.22 halfway and about 0.05 at the end.
        // Each channel draws its own random number, which keeps the two uncorrelated.
        const double decay = std::exp(-3.0 * static_cast<double>(i) / static_cast<double>(length));
        left[i] = static_cast<float>((2 * unit(random) - 1) * decay);
        right[i] = static_cast<float>((2 * unit(random) - 1) * decay);
    }
    return impulse;
}

void installOutputContext(std::shared_ptr<engine::BaseAudioContext> context, const Effects& effects) {
    SoundTarget::live().voices().clear();
    SoundTarget::live().preview().reset();
    programSends() = reverbSendGains(effects);
    // initReverbNodes returns early when a convolver is set, so the old stage must be emptied for
    // a new one to be built. The sends are set before that because the build reads them. The
    // voices and the preview go first, dropped without a fade, as their nodes belong to the old
    // context.
    outputStage() = OutputStage{};
    setContext(std::move(context));
    initReverbNodes();
}

}  // namespace norv
