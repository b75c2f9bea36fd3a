#pragma once
// The one record that holds every piece of project and run-time data. It is
// built once at start, lives as long as the program and is only touched from
// the user-interface thread. Per-slice data held outside the Slice record is
// keyed by slice position and never re-keyed.

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

class QTimer;

namespace norv::engine {
class AudioBuffer;
class AudioContext;
class GainNode;
class ScriptProcessorNode;
}  // namespace norv::engine

namespace norv {

struct Voice;            // a sounding slice or sampler voice (audio/voices.h)
struct FullAudioPreview; // the whole-sample preview (audio/voices.h)
struct WaveformCache;    // the sample's peak cache (editor/waveform_cache.h)
struct MediaRecorder;    // the running microphone recorder (recording/)
struct MediaStream;      // the open microphone stream (recording/)

// A slice reads a fadeIn of 0 (or none) as 1 ms and a fadeOut of 0 as 50 ms.
constexpr int kDefaultFadeInMs = 1;
constexpr int kDefaultFadeOutMs = 50;

struct Slice {
    double start = 0;
    double end = 0;
    double pitch = 1;
    double volume = 1;
    double pan = 0;
    bool enabled = true;
    std::string mode = "shot";  // "shot" or "loop"
    int fadeIn = 1;             // milliseconds, 0 reads as 1
    int fadeOut = 50;           // milliseconds, 0 reads as 50
    // Whether the list entry shows its controls; none for a slice restored
    // from a project archive, which the list shows as expanded.
    std::optional<bool> expanded = false;

    int effectiveFadeInMs() const { return fadeIn > 0 ? fadeIn : kDefaultFadeInMs; }
    int effectiveFadeOutMs() const { return fadeOut > 0 ? fadeOut : kDefaultFadeOutMs; }
    bool operator==(const Slice&) const = default;
};

// A slice is referred to by identity through this handle. The editing slice
// and the drag target keep their record alive, so a handle to a slice that has
// left the list stays safe to compare and can never match another slice.
using SliceRef = std::shared_ptr<Slice>;

enum class StepState { Empty, Trigger, Flame };
const char* stepStateName(StepState s);                      // "empty", "trigger", "flame"
std::optional<StepState> stepStateFromName(const std::string& name);

// Maps keyed by slice position; a missing entry reads as its default.
using StepRow = std::map<int, StepState>;        // step index -> state
using PatternMap = std::map<int, StepRow>;       // slice position -> row
using FlagMap = std::map<int, bool>;             // slice position -> flag

struct Scene {
    std::shared_ptr<PatternMap> pattern = std::make_shared<PatternMap>();
    std::shared_ptr<FlagMap> mute = std::make_shared<FlagMap>();
    std::shared_ptr<FlagMap> solo = std::make_shared<FlagMap>();
    int stepCount = 16;
    double bpm = 120;
};

struct MultiTempoSlot {
    int sliceIdx = 0;
    double bpm = 120;      // hits per minute, 10 to 300
    double volume = 100;   // percent
    bool isPlaying = false;
    std::optional<double> nextNoteTime;
};

struct CompressorSettings {
    double ratio = 1;
    double mix = 0;
    bool enabled = true;
    bool operator==(const CompressorSettings&) const = default;
};
struct OverdriveSettings {
    double drive = 0;
    double mix = 0;
    bool enabled = true;
    bool operator==(const OverdriveSettings&) const = default;
};
struct DecimatorSettings {
    double bits = 16;
    double mix = 0;
    bool enabled = true;
    bool operator==(const DecimatorSettings&) const = default;
};
struct ReverbSettings {
    std::string mode = "short";
    double mix = 0;
    bool enabled = true;
    bool operator==(const ReverbSettings&) const = default;
};

struct Effects {
    CompressorSettings compressor;
    OverdriveSettings overdrive;
    DecimatorSettings decimator;
    ReverbSettings reverb;  // mix is 0 to 50, half of its control's value
    bool bypass = false;

    bool operator==(const Effects&) const = default;
};

// Key of a voice: the slice position for slice voices, "sampler_<note>" for
// sampler voices.
using VoiceKey = std::variant<int, std::string>;
inline VoiceKey samplerVoiceKey(int note) { return "sampler_" + std::to_string(note); }

struct SliceBounds { double start = 0; double end = 0; };

struct State {
    // Sample and whole-sample preview
    std::shared_ptr<engine::AudioBuffer> audioBuffer;
    std::shared_ptr<engine::AudioContext> audioContext;
    std::shared_ptr<WaveformCache> waveformCache;
    std::shared_ptr<FullAudioPreview> fullAudioSource;

    // Slices, selection and voices
    std::vector<SliceRef> slices;
    std::optional<int> selectedSlice;
    SliceRef selectedSliceForEditing;
    std::map<VoiceKey, std::shared_ptr<Voice>> playingSources;
    std::map<VoiceKey, bool> pressedKeys;

    // Waveform editing
    double zoom = 1;
    std::optional<int> draggingSlice;
    std::optional<std::string> dragMode;  // "start" or "end"
    SliceRef dragSliceRef;
    std::optional<double> _lastDragRetrigger;  // monotonic ms

    // Keys, notes and colours (constant)
    static inline const std::vector<std::string> keyBindings{
        "A", "W", "S", "E", "D", "F", "T", "G", "Y", "H", "U", "J", "K", "O", "L", "P", "Ç", "Á", "ª"};
    static constexpr int noteOffset = 60;
    static inline const std::vector<std::string> colors{"#ff006e", "#00f5ff", "#ffbe0b", "#8338ec",
                                                        "#fb5607", "#3a86ff", "#06ffa5", "#ff006e"};

    // Performance mode: "trigger" or "sampler"
    std::string midiMode = "trigger";

    // Sequencer and scenes. The three maps alias the current scene's own maps.
    std::vector<Scene> scenes = std::vector<Scene>(8);
    int currentScene = 0;
    std::optional<int> pendingScene;
    std::shared_ptr<PatternMap> sequencerPattern = std::make_shared<PatternMap>();
    std::shared_ptr<FlagMap> sequencerMute = std::make_shared<FlagMap>();
    std::shared_ptr<FlagMap> sequencerSolo = std::make_shared<FlagMap>();
    int stepCount = 16;
    double bpm = 120;
    double swingAmount = 0;
    bool isSequencerPlaying = false;
    int sequencerPosition = 0;
    QTimer* sequencerIntervalId = nullptr;
    std::vector<int> scenePlaybackQueue;
    int scenePlaybackIndex = 0;

    // Effects
    Effects effects;

    // Microphone recording
    bool isRecording = false;
    std::shared_ptr<MediaRecorder> mediaRecorder;
    std::vector<std::vector<unsigned char>> audioChunks;
    std::shared_ptr<MediaStream> recordingStream;
    std::string micDeviceId;

    // Multi-tempo
    bool multiTempoPlaying = false;
    std::vector<MultiTempoSlot> multiTempoSlices;
    QTimer* multiTempoIntervalId = nullptr;
    bool mtRecording = false;
    std::shared_ptr<engine::ScriptProcessorNode> mtRecProcessor;
    std::shared_ptr<engine::GainNode> mtRecSilentGain;
    std::vector<std::vector<float>> mtRecBuffersL, mtRecBuffersR;
    long long mtRecLength = 0;
};

// The record, and the edges last seen per sounding slice position.
extern State state;
extern std::map<int, SliceBounds> slicePrevValues;

// Position of a slice record in the list, or none when it is not there.
std::optional<int> slicePosition(const State& s, const SliceRef& slice);
// The slice at a position, or null past the end of the list.
SliceRef sliceAt(const State& s, int position);

// The colour a slice position is drawn in: entry (position mod 8) of colors.
const std::string& sliceColor(int position);

// Reads of the position-keyed maps: a missing entry reads as its default.
StepState stepAt(const PatternMap& pattern, int slicePos, int step);
bool flagAt(const FlagMap& flags, int slicePos);

// Puts the scene's maps into the three aliases and copies its step count and
// tempo (the part of loading a scene that belongs to the record).
void aliasScene(State& s, int sceneIndex);

// Replaces the current pattern; the new map becomes the current scene's own
// pattern as well, so the alias and the scene never part.
void replaceCurrentPattern(State& s, PatternMap pattern);

}  // namespace norv
