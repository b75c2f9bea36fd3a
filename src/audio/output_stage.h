#pragma once
// The one output context of the program and its output stage, a reverb bus:
// every voice feeds the dry and the wet send; the wet send runs through a
// convolution reverb with a generated impulse; the record tap sums the dry
// path and the reverb return for the recorder without touching what is heard.
//
//   voice panners -> reverbDryGainNode -> device output, recordTapNode
//   voice panners -> reverbWetGainNode -> reverbConvolverNode -> device output, recordTapNode
//
// Everything here runs on the user-interface thread.
#include <memory>
#include <optional>
#include <string>

#include "audio/engine/device/rtaudio_device.h"

namespace norv::engine {
class AudioBuffer;
class BaseAudioContext;
class ConvolverNode;
class GainNode;
class JackClientHost;
}  // namespace norv::engine

#include "model/effects_settings.h"

namespace norv {

// The four nodes of the output stage: all null until initReverbNodes has run,
// then kept for the life of the program.
struct OutputStage {
    std::shared_ptr<engine::GainNode> reverbDryGainNode;
    std::shared_ptr<engine::GainNode> reverbWetGainNode;
    std::shared_ptr<engine::ConvolverNode> reverbConvolverNode;
    std::shared_ptr<engine::GainNode> recordTapNode;  // gain 1; the recorder connects to it
};
OutputStage& outputStage();

// The output context. The first call opens the audio device (it is running
// from then on), starts delivering its events on this thread and builds the
// output stage; later calls return the same context.
engine::BaseAudioContext& initAudioContext();

// Builds the output stage on the output context; does nothing when it exists.
void initReverbNodes();

// Builds an output stage on `context`, its sends set from `effects`: the
// program's own, or one for a render on a context of its own.
OutputStage makeOutputStage(engine::BaseAudioContext& context, const Effects& effects);

// Sets the two send gains of the program's stage from `effects` as immediate
// values (see reverbSendGains). Before the stage exists, it is built with
// them.
void updateReverbMix(const Effects& effects);

// Where the output goes, for the status line: "Audio: JACK" (the server the
// device plays to: "PipeWire", "PulseAudio", "JACK", "ALSA"), "Audio: no output — retrying" while the silent device runs the
// clock and a real one is looked for. Change::AudioDevice is announced when it
// changes.
std::string audioStatusText();

// The sound system the output plays to, and the output's own name there:
// where microphones are looked for. None while no real device plays.
struct OutputSoundSystem {
    engine::DeviceApi api;
    std::string clientName;
};
std::optional<OutputSoundSystem> outputSoundSystem();

// The output context's JACK client (opening the context if need be), which
// MIDI input shares; null when the context does not use JACK.
std::shared_ptr<engine::JackClientHost> outputJackHost();

// Lets a context that the platform holds suspended run again (the sequencer
// and the multi-tempo players call it before they schedule sound).
void resumeAudioContext();

// The send law: with the reverb on and no bypass, wet mix / 100 and dry
// (100 - mix) / 100; with the reverb off or the bypass on, the dry sound
// whole and nothing wet.
struct ReverbSends {
    double wet = 0;
    double dry = 1;
};
ReverbSends reverbSendGains(const Effects& effects);

// Two channels of uncorrelated uniform noise, 2 s at `sampleRate`, under an
// envelope falling from 1 as e^(-3 i / L): a new impulse at every call.
std::shared_ptr<engine::AudioBuffer> makeReverbImpulse(double sampleRate);

// Makes `context` the output context, with a fresh output stage on it whose
// sends follow `effects`, and forgets every voice and the preview of the
// live target. For tests and offline tools: the program itself only ever
// uses initAudioContext. A real-time context has its events delivered on this
// thread like the program's own; an offline context delivers them while it
// renders.
void installOutputContext(std::shared_ptr<engine::BaseAudioContext> context, const Effects& effects);

}  // namespace norv
