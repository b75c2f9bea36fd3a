#pragma once
// The one record that holds every piece of project and run-time data, built
// once at start and only touched from the user-interface thread. It is split
// in two: the project (what a saved project holds) and the run-time state.
// Per-slice data held outside the Slice record is keyed by slice position; it
// moves with its slice when slices are made or removed one at a time
// (slice_data_follows.h). Plain data only: timers belong to the features that own
// them, audio nodes and the output context to the sound layer.
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "model/effects_settings.h"
#include "model/multitempo_slot.h"
#include "model/pattern.h"
#include "model/slice.h"
#include "model/voice_key.h"
#include "model/waveform_peaks.h"

namespace norv::engine {
class AudioBuffer;
}

namespace norv {

struct Voice;             // a sounding slice or sampler voice (audio/voice.h)
struct FullAudioPreview;  // the whole-sample preview (audio/voice.h)

inline constexpr double kStartMasterVolume = 0.7;

// What a saved project holds.
struct Project {
    // The decoded sample (channels of float samples at the output rate), the
    // name the sample panel shows for it, and its peak cache.
    std::shared_ptr<engine::AudioBuffer> audioBuffer;
    std::string sampleName;
    std::shared_ptr<WaveformCache> waveformCache;

    std::vector<SliceRef> slices;

    // Sequencer and scenes: the scene at currentScene is the one the grid
    // shows and the sequencer plays (its pattern, flags, step count, tempo).
    std::vector<Scene> scenes = std::vector<Scene>(8);
    int currentScene = 0;
    double swingAmount = 0;

    Effects effects;
    std::vector<MultiTempoSlot> multiTempoSlices;

    // The tempo the sample was played at, when known, and whether slices are
    // stretched from it to the tempo they play at (model/tempo_stretch.h).
    std::optional<double> sourceBpm;
    bool stretchToTempo = false;

    // Read by every voice when it starts and by the waveform display; 0 to 1.
    double masterVolume = kStartMasterVolume;
};

// The two performance modes: one slice per key, or the editing slice across the keys.
enum class MidiMode { Trigger, Sampler };
const char* midiModeName(MidiMode mode);  // "trigger", "sampler"

// Run-time state: what sounds, what is held, dragged, running or being recorded.
struct RunState {
    std::shared_ptr<FullAudioPreview> fullAudioSource;
    // The sample's name as it came (the file name before shortening); the
    // sample panel's tooltip.
    std::string sampleFileName;

    // Selection and voices
    std::optional<int> selectedSlice;
    SliceRef selectedSliceForEditing;
    std::map<VoiceKey, std::shared_ptr<Voice>> playingSources;
    std::map<VoiceKey, bool> pressedKeys;
    // Notes held on the on-screen or computer keyboard in sampler mode: their keys stay lit.
    std::set<int> heldSamplerNotes;

    // Waveform editing
    double zoom = 1;
    // Snap to zero: new and moved slice edges go to the nearest zero crossing.
    bool snapToZero = false;
    std::optional<int> draggingSlice;
    std::optional<SliceEdge> dragMode;
    SliceRef dragSliceRef;
    std::optional<double> _lastDragRetrigger;  // monotonic ms

    // Keys, notes and colours (constant)
    static inline const std::vector<std::string> keyBindings{
        "A", "W", "S", "E", "D", "F", "T", "G", "Y", "H", "U", "J", "K", "O", "L", "P", "Ç", "Á", "ª"};
    static constexpr int noteOffset = 60;
    static inline const std::vector<std::string> colors{"#ff006e", "#00f5ff", "#ffbe0b", "#8338ec",
                                                        "#fb5607", "#3a86ff", "#06ffa5", "#ff006e"};

    MidiMode midiMode = MidiMode::Trigger;

    // Sequencer transport
    std::optional<int> pendingScene;
    bool isSequencerPlaying = false;
    int sequencerPosition = 0;
    std::vector<int> scenePlaybackQueue;
    int scenePlaybackIndex = 0;

    // Microphone recording
    bool isRecording = false;
    std::string micDeviceId;

    // Multi-tempo players and recorder
    bool multiTempoPlaying = false;
    bool mtRecording = false;
    long long mtRecLength = 0;  // frames of the running take, kept in its capture file
};

struct State : Project, RunState {};

// The record, and the edges last seen per sounding slice position.
extern State state;
extern std::map<int, SliceBounds> slicePrevValues;

// Position of a slice record in the list, or none when it is not there.
std::optional<int> slicePosition(const State& s, const SliceRef& slice);
// The slice at a position, or null past the end of the list.
SliceRef sliceAt(const State& s, int position);

// The colour a slice position is drawn in: entry (position mod 8) of colors.
const std::string& sliceColor(int position);

// The current scene, and its pattern and flags.
Scene& currentSceneOf(Project& p);
const Scene& currentSceneOf(const Project& p);
std::shared_ptr<PatternMap>& currentPattern(Project& p);
const std::shared_ptr<PatternMap>& currentPattern(const Project& p);
std::shared_ptr<FlagMap>& currentMute(Project& p);
const std::shared_ptr<FlagMap>& currentMute(const Project& p);
std::shared_ptr<FlagMap>& currentSolo(Project& p);
const std::shared_ptr<FlagMap>& currentSolo(const Project& p);

// The tempo of the sequencer: the current scene's.
void setTempo(Project& p, double bpm);

}  // namespace norv
