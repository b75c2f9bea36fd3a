#pragma once
// Where voices sound: an audio context, the nodes every voice's panner feeds,
// and the registry of the voices and the preview sounding there.
//
// The live target is the program's output: the output context (opened on
// first use), the two sends of its output stage, and the registry it is
// given (the run-time record's, see registerLiveInto). It is what every voice
// operation plays into unless it is given another target. A render makes a
// target of its own on its own context, with its own registry, so nothing it
// starts or stops reaches the live voices.
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "model/voice_key.h"

namespace norv::engine {
class AudioNode;
class BaseAudioContext;
}  // namespace norv::engine

namespace norv {

struct FullAudioPreview;
struct Voice;

class SoundTarget {
public:
    using Voices = std::map<VoiceKey, std::shared_ptr<Voice>>;

    // The program's output. Taking it opens nothing: the output context is
    // opened by the first call of context().
    static SoundTarget& live();
    // Makes the live target register its voices and its preview in these
    // from now on (until then it keeps a registry of its own).
    static void registerLiveInto(Voices& voices, std::shared_ptr<FullAudioPreview>& preview);

    // A target of its own on `context`: every voice's panner feeds each of
    // `voiceInputs` (the sends of an output stage built on that context, or
    // its destination); the preview feeds the destination. It keeps no
    // timers: its shot voices stay registered and its preview recorded for
    // as long as the target lives.
    SoundTarget(std::shared_ptr<engine::BaseAudioContext> context,
                std::vector<std::shared_ptr<engine::AudioNode>> voiceInputs);
    SoundTarget(const SoundTarget&) = delete;
    SoundTarget& operator=(const SoundTarget&) = delete;
    ~SoundTarget();

    // Whether its context plays as the clock goes (not an offline render,
    // which renders as fast as it can once its voices are placed).
    bool playsInRealTime();

    engine::BaseAudioContext& context();
    // Connects the last node of a voice to every voice input of the target.
    void connectVoice(engine::AudioNode& voiceOutput);

    Voices& voices() { return *voices_; }
    std::shared_ptr<FullAudioPreview>& preview() { return *preview_; }

    // Runs `tidy` on the user-interface thread after `delay`: the clean-up
    // of the live registry. A target of its own drops it.
    void later(std::chrono::milliseconds delay, std::function<void()> tidy) const;

private:
    SoundTarget();  // the live one

    std::shared_ptr<engine::BaseAudioContext> context_;  // null for the live target
    std::vector<std::shared_ptr<engine::AudioNode>> voiceInputs_;
    Voices ownVoices_;
    std::shared_ptr<FullAudioPreview> ownPreview_;
    Voices* voices_;
    std::shared_ptr<FullAudioPreview>* preview_;
};

}  // namespace norv
