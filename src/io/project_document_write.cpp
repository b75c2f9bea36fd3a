// The project document from the record, and its JSON text.
#include <cmath>

#include "io/json_writer.h"
#include "io/project_document.h"

namespace norv {
namespace {

// Writes one slice as a single JSON value, so the caller must be inside an array or have just
// written a key.
void writeSlice(JsonWriter& json, const Slice& slice) {
    json.beginObject();
    // The bounds are written without asking lacks(), so each slice object has them even when the
    // members below are left out.
    json.member("start", slice.start);
    json.member("end", slice.end);
    // What a slice read from a document lacked stays left out.
    auto optional = [&](const char* name, SliceMember member, const auto& value) {
        if (!slice.lacks(member)) json.member(name, value);
    };
    optional("pitch", SliceMember::Pitch, slice.pitch);
    optional("volume", SliceMember::Volume, slice.volume);
    optional("pan", SliceMember::Pan, slice.pan);
    optional("enabled", SliceMember::Enabled, slice.enabled);
    // The name is worked out before the lambda tests lacks(), so sliceModeName runs even for a
    // slice whose mode is then left out.
    optional("mode", SliceMember::Mode, sliceModeName(slice.mode));
    optional("fadeIn", SliceMember::FadeIn, slice.fadeIn);
    optional("fadeOut", SliceMember::FadeOut, slice.fadeOut);
    // Written only when on, so a project without reversed slices reads the
    // same everywhere it was read before.
    if (slice.reverse) json.member("reverse", true);
    json.endObject();
}

// Two levels of maps become two levels of objects. JSON keys must be strings, so the numbers are
// written as decimal text: a cell at position 2, step 5 ends up under "2" and then "5". An empty
// pattern gives {}.
void writePattern(JsonWriter& json, const PatternMap& pattern) {
    json.beginObject();
    for (const auto& [position, row] : pattern) {
        json.key(std::to_string(position));
        // Opened before the cells are looked at, so a row without cells keeps its position as an
        // empty object.
        json.beginObject();
        for (const auto& [step, cell] : row) {
            json.key(std::to_string(step));
            json.value(stepStateName(cell));
        }
        json.endObject();
    }
    json.endObject();
}

void writeFlags(JsonWriter& json, const FlagMap& flags) {
    json.beginObject();
    // An entry that is off is written as well, which keeps it distinct from a position with no
    // entry.
    for (const auto& [position, on] : flags) json.member(std::to_string(position), on);
    json.endObject();
}

// The current scene's pattern and tempo are the document's own members.
void writeScene(JsonWriter& json, const SceneDocument& scene, bool current) {
    json.beginObject();
    // projectDocumentOf never fills in these two fields for the current scene, so writing them
    // here would put values beside the real ones that do not belong to the project.
    if (!current) {
        json.key("pattern");
        writePattern(json, scene.pattern);
    }
    json.key("mute");
    writeFlags(json, scene.mute);
    json.key("solo");
    writeFlags(json, scene.solo);
    json.member("stepCount", scene.stepCount);
    if (!current) json.member("bpm", scene.bpm);
    json.endObject();
}

// One effect: its amount under `amountName`, then mix and switch.
void writeEffect(JsonWriter& json, const char* amountName, double amount, double mix, bool enabled) {
    json.beginObject();
    json.member(amountName, amount);
    json.member("mix", mix);
    json.member("enabled", enabled);
    json.endObject();
}

void writeEffects(JsonWriter& json, const Effects& effects) {
    json.beginObject();
    json.key("compressor");
    writeEffect(json, "ratio", effects.compressor.ratio, effects.compressor.mix, effects.compressor.enabled);
    json.key("overdrive");
    writeEffect(json, "drive", effects.overdrive.drive, effects.overdrive.mix, effects.overdrive.enabled);
    json.key("decimator");
    writeEffect(json, "bits", effects.decimator.bits, effects.decimator.mix, effects.decimator.enabled);
    json.key("reverb");
    // Written out by hand because the reverb has a named mode where writeEffect expects a numeric
    // amount.
    json.beginObject();
    json.member("mode", reverbModeName(effects.reverb.mode));
    json.member("mix", effects.reverb.mix);
    json.member("enabled", effects.reverb.enabled);
    json.endObject();
    // Sits beside the effects, not inside them, so each effect's own switch is stored unchanged
    // whatever the bypass says.
    json.member("bypass", effects.bypass);
    json.endObject();
}

// A peak of a sample that holds NaN or infinity has no JSON number; 0 draws
// nothing there and keeps the document loadable.
double peakValue(double value) { return std::isfinite(value) ? value : 0; }

void writeWaveformCache(JsonWriter& json, const WaveformCache& cache) {
    json.beginObject();
    json.member("duration", cache.duration);
    json.member("sampleRate", cache.sampleRate);
    json.key("levels");
    json.beginObject();
    for (const auto& [level, peaks] : cache.levels) {
        json.key(waveformLevelName(level));
        json.beginArray();
        for (const WaveformPeak& peak : peaks) {
            json.beginObject();
            // A value that is not finite is replaced, not skipped: peaks carry no index of their
            // own, so dropping one would shift all that follow it.
            json.member("rms", peakValue(peak.rms));
            json.member("min", peakValue(peak.min));
            json.member("max", peakValue(peak.max));
            json.endObject();
        }
        json.endArray();
    }
    json.endObject();
    json.endObject();
}

void writeMultiTempoSlots(JsonWriter& json, const std::vector<MultiTempoSlot>& slots) {
    json.beginArray();
    for (const MultiTempoSlot& slot : slots) {
        json.beginObject();
        json.member("sliceIdx", slot.sliceIdx);
        json.member("bpm", slot.bpm);
        json.member("volume", slot.volume);
        json.member("isPlaying", slot.isPlaying);
        json.endObject();
    }
    json.endArray();
}

}  // namespace

// Copies slices, patterns and flags out of the project by value, so the document can be written
// later while the project is being edited. saveProject relies on this when it captures the result
// for its write callback.
ProjectDocument projectDocumentOf(const Project& project) {
    ProjectDocument document;
    document.audioFileName = project.sampleName;
    document.bpm = currentSceneOf(project).bpm;
    document.swingAmount = project.swingAmount;
    document.slices.reserve(project.slices.size());
    // Null refs are skipped, so the reserved size is an upper limit: of three refs with the middle
    // one null, two slices are stored.
    for (const SliceRef& slice : project.slices)
        if (slice) document.slices.push_back(*slice);
    if (currentPattern(project)) document.sequencerPattern = *currentPattern(project);
    document.effects = project.effects;
    document.waveformCache = project.waveformCache;  // replaced whole, never changed in place
    document.multiTempoSlices = project.multiTempoSlices;
    document.sourceBpm = project.sourceBpm;
    document.stretchToTempo = project.stretchToTempo;

    document.currentScene = project.currentScene;
    // Makes the list present even when the project has no scenes; the text then holds an empty
    // array instead of no member.
    document.scenes.emplace();
    for (std::size_t i = 0; i < project.scenes.size(); ++i) {
        const Scene& scene = project.scenes[i];
        // Added before the branch below so that indices match the project's and currentScene stays
        // valid. With three scenes and currentScene 1, entry 1 gets only flags and step count,
        // while 0 and 2 are filled completely.
        SceneDocument& stored = document.scenes->emplace_back();
        // The current scene's flags and step count as the grid has them.
        if (static_cast<int>(i) == project.currentScene) {
            stored.mute = *currentMute(project);
            stored.solo = *currentSolo(project);
            stored.stepCount = currentSceneOf(project).stepCount;
            continue;
        }
        stored.pattern = *scene.pattern;
        stored.mute = *scene.mute;
        stored.solo = *scene.solo;
        stored.stepCount = scene.stepCount;
        stored.bpm = scene.bpm;
    }
    document.masterVolume = project.masterVolume;
    return document;
}

// Builds the text in one pass, in the order of the calls. Each key() must be followed by exactly
// one value, which is why the optional parts test for presence before writing their key.
std::string projectDocumentText(const ProjectDocument& document) {
    JsonWriter json;
    json.beginObject();
    json.member("audioFileName", document.audioFileName);
    json.member("bpm", document.bpm);
    json.member("swingAmount", document.swingAmount);
    json.key("slices");
    json.beginArray();
    for (const Slice& slice : document.slices) writeSlice(json, slice);
    json.endArray();
    json.key("sequencerPattern");
    writePattern(json, document.sequencerPattern);
    if (document.effects) {
        json.key("effects");
        writeEffects(json, *document.effects);
    }
    // Unlike the optional members, this key is always written, with null standing for no cache.
    json.key("waveformCache");
    if (document.waveformCache)
        writeWaveformCache(json, *document.waveformCache);
    else
        json.null();
    if (document.multiTempoSlices) {
        json.key("multiTempoSlices");
        writeMultiTempoSlots(json, *document.multiTempoSlices);
    }
    if (document.sourceBpm) json.member("sourceBpm", *document.sourceBpm);
    // Never written as false; when the test fails the member is left out.
    if (document.stretchToTempo) json.member("stretchToTempo", true);
    // Tests presence, not value, so scene 0 is written too.
    if (document.currentScene) json.member("currentScene", *document.currentScene);
    if (document.scenes) {
        json.key("scenes");
        json.beginArray();
        // The index is needed to find the current scene. If currentScene is empty it equals no
        // index, and every scene is written with its own pattern and tempo.
        for (std::size_t i = 0; i < document.scenes->size(); ++i)
            writeScene(json, (*document.scenes)[i], document.currentScene == static_cast<int>(i));
        json.endArray();
    }
    // A volume of 0 is still written, since only a missing one fails the test.
    if (document.masterVolume) json.member("masterVolume", *document.masterVolume);
    json.endObject();
    return json.take();
}

}  // namespace norv
