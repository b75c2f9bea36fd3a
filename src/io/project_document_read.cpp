// Reading an untrusted project document: every member is checked for its type
// and range, and the first fault ends the reading with a description.
#include <cmath>
#include <set>

#include <nlohmann/json.hpp>

#include "io/json_writer.h"
#include "io/project_document.h"

namespace norv {
namespace {

// std::map-backed objects: looking members up and reading wide objects stay fast.
using Json = nlohmann::json;

// The parser's own description of a syntax error is cut to this length.
constexpr std::size_t kLongestQuotedDetail = 160;

[[noreturn]] void fail(const std::string& description) { throw ProjectFormatError(description); }

std::string numberText(double value) {
    std::string text;
    appendJsonNumber(text, value);
    return text;
}

std::string memberPath(const std::string& where, std::string_view key) {
    return where.empty() ? std::string(key) : where + "." + std::string(key);
}

const Json& objectAt(const Json& value, const std::string& what) {
    if (!value.is_object()) fail(what + " must be an object");
    return value;
}

const Json& arrayAt(const Json& value, const std::string& what) {
    if (!value.is_array()) fail(what + " must be an array");
    return value;
}

const Json* optionalMember(const Json& object, std::string_view key) {
    const auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

const Json& requiredMember(const Json& object, std::string_view key, const std::string& where) {
    const Json* member = optionalMember(object, key);
    if (!member) fail(memberPath(where, key) + " is missing");
    return *member;
}

double finiteNumber(const Json& value, const std::string& what) {
    if (!value.is_number()) fail(what + " must be a number");
    const double number = value.get<double>();
    if (!std::isfinite(number)) fail(what + " must be a finite number");
    return number;
}

double numberIn(const Json& value, const std::string& what, double lowest, double highest) {
    const double number = finiteNumber(value, what);
    if (number < lowest || number > highest)
        fail(what + " must be a number from " + numberText(lowest) + " to " + numberText(highest));
    return number;
}

int wholeIn(const Json& value, const std::string& what, int lowest, int highest) {
    const double number = finiteNumber(value, what);
    if (number != std::trunc(number) || number < lowest || number > highest)
        fail(what + " must be a whole number from " + std::to_string(lowest) + " to " + std::to_string(highest));
    return static_cast<int>(number);
}

bool booleanAt(const Json& value, const std::string& what) {
    if (!value.is_boolean()) fail(what + " must be true or false");
    return value.get<bool>();
}

const std::string& textAt(const Json& value, const std::string& what) {
    if (!value.is_string()) fail(what + " must be a string");
    return value.get_ref<const std::string&>();
}

double numberMember(const Json& object, std::string_view key, const std::string& where, double lowest,
                    double highest) {
    return numberIn(requiredMember(object, key, where), memberPath(where, key), lowest, highest);
}

bool booleanMember(const Json& object, std::string_view key, const std::string& where) {
    return booleanAt(requiredMember(object, key, where), memberPath(where, key));
}

// A member name from the document as a description quotes it: cut short
// when long, so that a hostile name cannot flood the notice.
std::string shortText(const std::string& text, std::size_t longest) {
    return text.size() <= longest ? text : text.substr(0, longest) + "...";
}
std::string shortName(const std::string& name) { return shortText(name, 24); }
std::string quotedName(const std::string& name) { return "\"" + shortName(name) + "\""; }

// A member name that is an index in decimal: "0", "17"; no sign, no leading
// zeros, below `limit`.
int indexKey(const std::string& key, const std::string& what, int limit) {
    const bool digitsOnly = !key.empty() && key.size() <= 9 &&
                            key.find_first_not_of("0123456789") == std::string::npos &&
                            (key.size() == 1 || key.front() != '0');
    const int index = digitsOnly ? std::stoi(key) : limit;
    if (index >= limit)
        fail(what + " has a member " + quotedName(key) + " that is no index from 0 to " + std::to_string(limit - 1));
    return index;
}

// Named values ("shot", "long", "trigger", ...) through the model's own names.
template <typename Enum>
Enum namedValue(const Json& value, const std::string& what, std::optional<Enum> (*fromName)(std::string_view),
                const char* allowed) {
    const std::optional<Enum> named = fromName(textAt(value, what));
    if (!named) fail(what + " must be " + allowed);
    return *named;
}

double sliceEdge(const Json& object, std::string_view key, const std::string& where) {
    const std::string what = memberPath(where, key);
    const double seconds = finiteNumber(requiredMember(object, key, where), what);
    if (seconds < 0) fail(what + " must not be negative");
    return seconds;
}

Slice readSlice(const Json& value, const std::string& where) {
    objectAt(value, where);
    Slice slice;
    slice.start = sliceEdge(value, "start", where);
    slice.end = sliceEdge(value, "end", where);
    slice.pitch = numberMember(value, "pitch", where, 0.25, 4);  // two octaves either way
    slice.volume = numberMember(value, "volume", where, 0, 1);
    slice.pan = numberMember(value, "pan", where, -1, 1);
    slice.enabled = booleanMember(value, "enabled", where);
    slice.mode = namedValue(requiredMember(value, "mode", where), memberPath(where, "mode"), &sliceModeFromName,
                            "\"shot\" or \"loop\"");
    slice.fadeIn = wholeIn(requiredMember(value, "fadeIn", where), memberPath(where, "fadeIn"), 0, 100);
    slice.fadeOut = wholeIn(requiredMember(value, "fadeOut", where), memberPath(where, "fadeOut"), 0, 200);
    slice.expanded = std::nullopt;
    return slice;
}

std::vector<Slice> readSlices(const Json& value) {
    arrayAt(value, "slices");
    if (value.size() > static_cast<std::size_t>(kMaxSlicePositions))
        fail("slices holds more than " + std::to_string(kMaxSlicePositions) + " slices");
    std::vector<Slice> slices;
    slices.reserve(value.size());
    for (std::size_t i = 0; i < value.size(); ++i)
        slices.push_back(readSlice(value[i], "slices[" + std::to_string(i) + "]"));
    return slices;
}

PatternMap readPattern(const Json& value) {
    objectAt(value, "sequencerPattern");
    PatternMap pattern;
    for (const auto& [rowKey, rowValue] : value.items()) {
        const int position = indexKey(rowKey, "sequencerPattern", kMaxSlicePositions);
        const std::string row = "sequencerPattern." + std::to_string(position);
        objectAt(rowValue, row);
        StepRow& steps = pattern[position];
        for (const auto& [stepKey, cell] : rowValue.items()) {
            const int step = indexKey(stepKey, row, kMaxSteps);
            steps[step] = namedValue(cell, row + "." + std::to_string(step), &stepStateFromName,
                                     "\"empty\", \"trigger\" or \"flame\"");
        }
    }
    return pattern;
}

// The effect's amount member, mix (0 to 100) and switch.
struct EffectParts {
    double amount, mix;
    bool enabled;
};
EffectParts readEffect(const Json& effects, const char* name, const char* amountName, double lowest,
                       double highest) {
    const std::string where = std::string("effects.") + name;
    const Json& effect = objectAt(requiredMember(effects, name, "effects"), where);
    return {numberMember(effect, amountName, where, lowest, highest), numberMember(effect, "mix", where, 0, 100),
            booleanMember(effect, "enabled", where)};
}

Effects readEffects(const Json& value) {
    objectAt(value, "effects");
    Effects effects;
    const EffectParts compressor = readEffect(value, "compressor", "ratio", 1, 8);
    effects.compressor = {compressor.amount, compressor.mix, compressor.enabled};
    const EffectParts overdrive = readEffect(value, "overdrive", "drive", 0, 100);
    effects.overdrive = {overdrive.amount, overdrive.mix, overdrive.enabled};
    const EffectParts decimator = readEffect(value, "decimator", "bits", 2, 16);
    effects.decimator = {decimator.amount, decimator.mix, decimator.enabled};

    const Json& reverb = objectAt(requiredMember(value, "reverb", "effects"), "effects.reverb");
    effects.reverb.mode = namedValue(requiredMember(reverb, "mode", "effects.reverb"), "effects.reverb.mode",
                                     &reverbModeFromName, "\"short\" or \"long\"");
    effects.reverb.mix = numberMember(reverb, "mix", "effects.reverb", 0, 50);
    effects.reverb.enabled = booleanMember(reverb, "enabled", "effects.reverb");
    effects.bypass = booleanMember(value, "bypass", "effects");
    return effects;
}

// The level a stored name stands for ("zoom4" -> 4), or none for any other name.
std::optional<int> levelOfName(const std::string& name) {
    for (int level : kWaveformLevels)
        if (name == waveformLevelName(level)) return level;
    return std::nullopt;
}

WaveformLevel readPeaks(const Json& value, const std::string& where) {
    arrayAt(value, where);
    WaveformLevel peaks;
    peaks.reserve(value.size());
    for (std::size_t i = 0; i < value.size(); ++i) {
        const std::string peak = where + "[" + std::to_string(i) + "]";
        const Json& object = objectAt(value[i], peak);
        peaks.push_back({finiteNumber(requiredMember(object, "rms", peak), peak + ".rms"),
                         finiteNumber(requiredMember(object, "min", peak), peak + ".min"),
                         finiteNumber(requiredMember(object, "max", peak), peak + ".max")});
    }
    return peaks;
}

// Null when the stored cache is null or its levels are not exactly the five known ones.
std::shared_ptr<WaveformCache> readWaveformCache(const Json& value) {
    if (value.is_null()) return nullptr;
    const std::string where = "waveformCache";
    objectAt(value, where);
    auto cache = std::make_shared<WaveformCache>();
    cache->duration = finiteNumber(requiredMember(value, "duration", where), where + ".duration");
    cache->sampleRate = finiteNumber(requiredMember(value, "sampleRate", where), where + ".sampleRate");
    const Json& levels = objectAt(requiredMember(value, "levels", where), where + ".levels");
    bool knownNames = levels.size() == std::size(kWaveformLevels);
    for (const auto& [name, peaks] : levels.items()) {
        WaveformLevel level = readPeaks(peaks, where + ".levels." + shortName(name));
        if (const std::optional<int> number = levelOfName(name))
            cache->levels[*number] = std::move(level);
        else
            knownNames = false;
    }
    return knownNames ? cache : nullptr;
}

std::vector<MultiTempoSlot> readMultiTempoSlots(const Json& value) {
    arrayAt(value, "multiTempoSlices");
    if (value.size() > static_cast<std::size_t>(kMaxSlicePositions))
        fail("multiTempoSlices holds more than " + std::to_string(kMaxSlicePositions) + " slots");
    std::vector<MultiTempoSlot> slots;
    std::set<int> positions;
    for (std::size_t i = 0; i < value.size(); ++i) {
        const std::string where = "multiTempoSlices[" + std::to_string(i) + "]";
        const Json& object = objectAt(value[i], where);
        MultiTempoSlot slot;
        slot.sliceIdx =
            wholeIn(requiredMember(object, "sliceIdx", where), where + ".sliceIdx", 0, kMaxSlicePositions - 1);
        slot.bpm = numberMember(object, "bpm", where, 10, 300);
        slot.volume = numberMember(object, "volume", where, 0, 100);
        slot.isPlaying = booleanMember(object, "isPlaying", where);
        if (!positions.insert(slot.sliceIdx).second)
            fail(where + ".sliceIdx repeats slice " + std::to_string(slot.sliceIdx));
        slots.push_back(slot);
    }
    return slots;
}

Json parseJson(std::string_view text) {
    try {
        return Json::parse(text.begin(), text.end());
    } catch (const Json::exception& e) {
        // Syntax errors and numbers beyond the double range ("1e999"). what()
        // starts with the library's own tag, "[json.exception.parse_error.101] ".
        std::string detail = e.what();
        const std::size_t tagEnd = detail.find("] ");
        if (tagEnd != std::string::npos) detail.erase(0, tagEnd + 2);
        // The text read last can be long, and it is the file's content: leave it out.
        const std::size_t lastRead = detail.find("; last read");
        if (lastRead != std::string::npos) detail.erase(lastRead);
        fail("project.json is no valid JSON: " + shortText(detail, kLongestQuotedDetail));
    }
}

}  // namespace

ProjectDocument parseProjectDocument(std::string_view text) {
    const Json root = parseJson(text);
    objectAt(root, "project.json");
    ProjectDocument document;
    document.audioFileName = textAt(requiredMember(root, "audioFileName", ""), "audioFileName");
    if (document.audioFileName.size() > kMaxSampleNameBytes)
        fail("audioFileName is longer than " + std::to_string(kMaxSampleNameBytes) + " bytes");
    document.bpm = numberMember(root, "bpm", "", 40, 300);
    document.swingAmount = numberMember(root, "swingAmount", "", 0, 100);
    document.slices = readSlices(requiredMember(root, "slices", ""));
    document.sequencerPattern = readPattern(requiredMember(root, "sequencerPattern", ""));
    if (const Json* effects = optionalMember(root, "effects")) document.effects = readEffects(*effects);
    if (const Json* cache = optionalMember(root, "waveformCache")) document.waveformCache = readWaveformCache(*cache);
    if (const Json* slots = optionalMember(root, "multiTempoSlices"))
        document.multiTempoSlices = readMultiTempoSlots(*slots);
    return document;
}

}  // namespace norv
