// Reading an untrusted project document as a stream of JSON events, straight
// into the document's values. No tree of the whole text is built, so memory
// follows what the document holds for the project, never the shape of its
// text: nesting and the lists the format keeps are bounded, members it does
// not know are passed over unread. Values beyond a control's range are held
// to it; a value that cannot be read ends the reading with a description.
#include <algorithm>
#include <array>
#include <cmath>
#include <set>
#include <span>

#include <nlohmann/json.hpp>

#include "io/json_writer.h"
#include "io/project_document.h"
#include "model/tempo_stretch.h"
#include "sequencer/scenes/pattern_editing.h"

namespace norv {
namespace {

using Json = nlohmann::json;

// The parser's own description of a syntax error is cut to this length.
constexpr std::size_t kLongestQuotedDetail = 160;

// Throws the one exception type that readingScenes catches, so a failure inside `scenes` costs
// only the scenes and one anywhere else ends the load.
[[noreturn]] void fail(const std::string& description) { throw ProjectFormatError(description); }

std::string memberPath(const std::string& where, std::string_view key) {
    // At the root `where` is empty and the bare key is the path: "bpm" there, "effects.reverb" one
    // level down.
    return where.empty() ? std::string(key) : where + "." + std::string(key);
}

// A member name from the document as a description quotes it: cut short
// when long, so that a hostile name cannot flood the notice.
std::string shortText(const std::string& text, std::size_t longest) {
    return text.size() <= longest ? text : text.substr(0, longest) + "...";
}
std::string quotedName(const std::string& name) { return "\"" + shortText(name, 24) + "\""; }

// A member name that is an index in decimal, as the writer writes them: "0",
// "17"; no sign, no leading zeros, at most nine digits.
int indexKey(const std::string& key, const std::string& what) {
    // Nine digits reach at most 999999999, which fits a 32-bit int, so stoi cannot go out of
    // range. Refusing "007" gives each index a single spelling, so two different names never mean
    // the same row or step.
    const bool decimal = !key.empty() && key.size() <= 9 && key.find_first_not_of("0123456789") == std::string::npos &&
                         (key.size() == 1 || key.front() != '0');
    if (!decimal) fail(what + " has a member " + quotedName(key) + " that is no index");
    return std::stoi(key);
}

// One value of the text that is not an object or an array.
struct Scalar {
    enum class Type { Null, Boolean, Number, String } type;
    bool flag = false;
    double number = 0;
    // A view of the parser's own string, good only during the event that brought it; whatever is
    // kept has to be copied.
    std::string_view text;
};

// Where in the document a frame of the reading stands. Skip: inside a member
// that is passed over. A pattern and its rows are read the same way at the
// root and inside a scene.
enum class Place {
    Root, Slices, Slice, Pattern, Row, Effects, Effect, Reverb, Cache, Levels, Level, Peak, Slots, Slot,
    Scenes, Scene, Flags, Skip
};

// The members an object has to hold, in the order their bits count; the
// slice's optional members follow its two required edges. Of them, all but
// the last (`reverse`, written only when on) remember being left out.
constexpr std::array<std::string_view, 5> kRootMembers{"audioFileName", "bpm", "swingAmount", "slices",
                                                       "sequencerPattern"};
// The position of a name is its bit in Frame::seen and its case label in sliceValue, so a change
// of order has to be made in both, and in kSliceDefaulted.
constexpr std::array<std::string_view, 10> kSliceMembers{"start", "end",    "pitch",   "volume", "pan",
                                                         "enabled", "mode", "fadeIn", "fadeOut", "reverse"};
constexpr std::size_t kSliceRequired = 2;
// Runs in step with kSliceMembers from index kSliceRequired on: entry 0 is "pitch", bit 2, and
// entry 6 is "fadeOut", bit 8.
constexpr std::array<SliceMember, 7> kSliceDefaulted{SliceMember::Pitch,  SliceMember::Volume, SliceMember::Pan,
                                                     SliceMember::Enabled, SliceMember::Mode,  SliceMember::FadeIn,
                                                     SliceMember::FadeOut};
constexpr std::array<std::string_view, 5> kEffectsMembers{"compressor", "overdrive", "decimator", "reverb", "bypass"};
constexpr std::array<std::string_view, 3> kReverbMembers{"mode", "mix", "enabled"};
constexpr std::array<std::string_view, 3> kCacheMembers{"duration", "sampleRate", "levels"};
constexpr std::array<std::string_view, 3> kPeakMembers{"rms", "min", "max"};
constexpr std::array<std::string_view, 4> kSlotMembers{"sliceIdx", "bpm", "volume", "isPlaying"};
// Used with memberIndex rather than meet: a scene may lack any of these, so none is marked as met.
constexpr std::array<std::string_view, 5> kSceneMembers{"pattern", "mute", "solo", "stepCount", "bpm"};

// The step count the sequencer offers nearest to a stored one; halfway goes up.
int nearestStepCount(double stored) {
    int nearest = kStepCounts[0];
    // With neighbouring counts 16 and 32, a stored 24 is 8 away from both; <= lets the later one
    // win, which rounds up as long as kStepCounts ascends.
    for (int count : kStepCounts)
        if (std::fabs(count - stored) <= std::fabs(nearest - stored)) nearest = count;
    return nearest;
}

// One pedal's amount member and its range, then mix and switch.
struct PedalShape {
    std::string_view amount;
    double lowest, highest;
};
// In the order of the first three kEffectsMembers and of the pointer arrays in pedalValue, because
// pedal_ indexes all of them.
constexpr std::array<PedalShape, 3> kPedals{{{"ratio", 1, 8}, {"drive", 0, 100}, {"bits", 2, 16}}};

using MemberNames = std::span<const std::string_view>;

// The comparison is exact, case included. The -1 for an unknown name is what lets callers pass
// over members they do not know.
int memberIndex(MemberNames names, std::string_view key) {
    const auto it = std::find(names.begin(), names.end(), key);
    return it == names.end() ? -1 : static_cast<int>(it - names.begin());
}

// One open object or array. The frame at the back of frames_ is the innermost, and its place
// decides how the next event is read.
struct Frame {
    Place place;
    std::string path = {};  // as descriptions name it: "slices[3]", "effects.reverb"
    std::string key = {};   // the member whose value comes next, in an object
    // Doubles as the index of the element that comes next, so it is raised only after that
    // element's path has been made.
    std::size_t count = 0;  // elements so far, in an array
    unsigned seen = 0;      // members met, one bit each
};

// Receives the parser's events and fills document_ as they come. Opening a container pushes a
// frame, closing it pops the frame and checks what was required, and a scalar goes to the reader
// for the top frame's place. pattern_, flags_, rowPosition_, pedal_ and level_ are set when a
// container opens and tell the values inside it where to go. Handlers return true to go on and
// report failure only by throwing.
class DocumentReader {
public:
    ProjectDocument take() {
        // finished_ is set only once the root object has closed with its required members, so a
        // half-read document cannot be taken.
        if (!finished_) fail("project.json is no valid JSON: it ends early");
        return std::move(document_);
    }

    // The parser's events.
    bool null() { return scalar({Scalar::Type::Null, false, 0, {}}); }
    bool boolean(bool flag) { return scalar({Scalar::Type::Boolean, flag, 0, {}}); }
    // Integers become doubles, like all other numbers here; whole-number members are checked or
    // rounded by their own readers.
    bool number_integer(std::int64_t n) { return number(static_cast<double>(n)); }
    bool number_unsigned(std::uint64_t n) { return number(static_cast<double>(n)); }
    bool number_float(double n, const std::string&) { return number(n); }
    bool string(std::string& text) { return scalar({Scalar::Type::String, false, 0, text}); }
    // JSON text has no binary values; the parser's interface demands the handler all the same.
    bool binary(Json::binary_t&) { fail("project.json is no valid JSON"); }
    bool key(std::string& name) {
        // The name is kept until its value arrives. It also stays while a nested container is
        // read, since that one has a frame of its own.
        frames_.back().key = std::move(name);
        return true;
    }
    bool start_object(std::size_t) { return open(true); }
    bool start_array(std::size_t) { return open(false); }
    bool end_object() { return close(); }
    bool end_array() { return close(); }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& e) {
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

private:
    bool number(double n) { return scalar({Scalar::Type::Number, false, n, {}}); }

    // The members of the open pedal: its amount, mix and switch.
    std::array<std::string_view, 3> pedalMembers() const {
        // Returned by value, so a span made of it holds only for the call it is passed to.
        return {kPedals[static_cast<std::size_t>(pedal_)].amount, "mix", "enabled"};
    }

    // The path of the value that comes next in the top frame.
    std::string nextPath() const {
        const Frame& f = frames_.back();
        // In an array the count before the element is its index: with three slices read, the next
        // is "slices[3]". In an object the pending key names the value.
        if (f.place == Place::Slices || f.place == Place::Level || f.place == Place::Slots ||
            f.place == Place::Scenes)
            return f.path + "[" + std::to_string(f.count) + "]";
        return memberPath(f.path, f.key);
    }

    // Marks the member of the top object as met: its index in names, or -1 for a name not among them.
    int meet(MemberNames names) {
        Frame& f = frames_.back();
        const int i = memberIndex(names, f.key);
        // A repeated member sets the same bit again. For plain values the later one then simply
        // overwrites the earlier.
        if (i >= 0) f.seen |= 1u << i;
        return i;
    }

    void requireAll(const Frame& f, MemberNames names) {
        // The first missing name in table order is the one reported, whatever order the document
        // has its members in.
        for (std::size_t i = 0; i < names.size(); ++i)
            if (!(f.seen & (1u << i))) fail(memberPath(f.path, names[i]) + " is missing");
    }

    bool open(bool isObject) {
        // Checked before the push, so 64 open containers are allowed and the 65th is refused.
        // Passed-over containers count too, which keeps the stack bounded inside unknown members.
        // The check stands outside readingScenes, so nesting too deep within `scenes` fails the
        // whole document.
        if (frames_.size() >= kDeepestProjectNesting)
            fail("project.json nests deeper than " + std::to_string(kDeepestProjectNesting) + " levels");
        if (frames_.empty()) {
            if (!isObject) fail("project.json must be an object");
            frames_.push_back(Frame{Place::Root});
            return true;
        }
        // Made before countElement raises the index, so that the frame is named after its own
        // position.
        const std::string path = nextPath();
        // Skip is what remains if childPlace throws inside `scenes` and readingScenes absorbs it;
        // the container is then pushed as one to pass over.
        Place place = Place::Skip;
        readingScenes([&] { place = childPlace(isObject, path); });
        // Has to come before the push: it counts for the top frame, which is still the parent.
        countElement();
        frames_.push_back(Frame{place, path});
        return true;
    }

    // What the container that opens next holds; fails when the place wants another kind of value.
    Place childPlace(bool isObject, const std::string& path) {
        // The reference holds because nothing in this method pushes a frame; dropCache only
        // changes places.
        Frame& f = frames_.back();
        // Checks the bracket that was opened against the kind the place needs, and hands the place
        // back so that the check fits into a return.
        auto wanted = [&](bool object, Place place) {
            if (isObject != object) fail(path + (object ? " must be an object" : " must be an array"));
            return place;
        };
        switch (f.place) {
            case Place::Root:
                switch (meet(kRootMembers)) {
                    // Cleared first, so a repeated `slices` replaces the earlier list rather than
                    // adding to it.
                    case 3: document_.slices.clear(); return wanted(false, Place::Slices);
                    // The argument is evaluated before the call, so a value of the wrong kind
                    // fails before the pattern is cleared or pattern_ is moved.
                    case 4: return openPattern(document_.sequencerPattern, wanted(true, Place::Pattern));
                    case -1: break;
                    // Indexes 0 to 2 are left: the name, the tempo and the swing, none of which
                    // takes a container.
                    default: wrongScalarType(path, memberIndex(kRootMembers, f.key));
                }
                if (f.key == "effects") {
                    document_.effects = Effects{};
                    return wanted(true, Place::Effects);
                }
                if (f.key == "waveformCache") {
                    if (!isObject) return dropCache();
                    // A new cache for each such object, so nothing of an earlier `waveformCache`
                    // member mixes with this one.
                    document_.waveformCache = std::make_shared<WaveformCache>();
                    return Place::Cache;
                }
                if (f.key == "multiTempoSlices") {
                    document_.multiTempoSlices.emplace();
                    // Forgotten together with the slots, or a repeated member would find its
                    // slices already taken.
                    slotPositions_.clear();
                    return wanted(false, Place::Slots);
                }
                if (f.key == "scenes") {
                    // The Skip that leaveOut returns makes the whole object pass unread, while the
                    // rest of the document is still loaded.
                    if (isObject) return leaveOut("scenes", "scenes must be an array");
                    document_.scenes.emplace();
                    document_.scenes->reserve(kStoredScenes);
                    return Place::Scenes;
                }
                if (f.key == "currentScene" || f.key == "masterVolume")
                    return leaveOut(f.key, path + " must be a number");
                return Place::Skip;
            case Place::Slices:
                // The count is that of the slices before this one, so 65536 are accepted and the
                // next one fails.
                if (f.count >= static_cast<std::size_t>(kMaxSlicePositions))
                    fail("slices holds more than " + std::to_string(kMaxSlicePositions) + " slices");
                // Appended as the object opens; sliceValue and the check on closing then reach the
                // slice as slices.back().
                document_.slices.emplace_back();
                document_.slices.back().expanded = std::nullopt;
                return wanted(true, Place::Slice);
            case Place::Pattern: {
                const int position = indexKey(f.key, f.path);
                const Place row = wanted(true, Place::Row);
                rowPosition_ = position;
                // The line below creates the row as it opens, not at its first step, so an empty
                // row is kept. Inside `scenes` it is counted before it is created.
                if (scenesFrame()) countSceneEntry();
                (*pattern_)[position];
                return row;
            }
            case Place::Effects: {
                const int i = meet(kEffectsMembers);
                if (i >= 0 && i < 3) {
                    // Remembered for the pedal's members, which pedalMembers and pedalValue look
                    // up by it.
                    pedal_ = i;
                    return wanted(true, Place::Effect);
                }
                if (i == 3) return wanted(true, Place::Reverb);
                if (i == 4) fail(path + " must be true or false");
                return Place::Skip;
            }
            case Place::Cache:
                // Only `levels` may be a container, and only an object. A container for the
                // duration or the rate drops the cache, while an unknown member is passed over.
                if (meet(kCacheMembers) == 2) return isObject ? Place::Levels : dropCache();
                if (memberIndex(kCacheMembers, f.key) >= 0) return dropCache();
                return Place::Skip;
            case Place::Levels: {
                const std::optional<int> level = levelOfName(f.key);
                if (!level || isObject) return dropCache();
                level_ = *level;
                // Emptied in case the same level comes twice, so that the peaks of both are not
                // strung together.
                document_.waveformCache->levels[level_].clear();
                return Place::Level;
            }
            case Place::Level:
                // Checked before a peak is added, so the 8193rd drops the cache instead of growing
                // it.
                if (f.count >= kMostStoredPeaks || !isObject) return dropCache();
                document_.waveformCache->levels[level_].emplace_back();
                return Place::Peak;
            case Place::Peak: return memberIndex(kPeakMembers, f.key) >= 0 ? dropCache() : Place::Skip;
            case Place::Slots:
                if (f.count >= static_cast<std::size_t>(kMaxSlicePositions))
                    fail("multiTempoSlices holds more than " + std::to_string(kMaxSlicePositions) + " slots");
                document_.multiTempoSlices->emplace_back();
                return wanted(true, Place::Slot);
            case Place::Slice:
            case Place::Effect:
            case Place::Reverb:
            case Place::Slot: {
                // No member these objects know takes a container, so a known one is an error and
                // an unknown one is passed over.
                if (knownMember(f)) fail(path + " must be " + expectedOf(f));
                return Place::Skip;
            }
            case Place::Row: fail(path + " must be \"empty\", \"trigger\" or \"flame\"");
            case Place::Scenes:
                // A ninth scene throws like other errors, but readingScenes turns it into leaving
                // the scenes out.
                if (f.count >= kStoredScenes)
                    fail("scenes holds more than " + std::to_string(kStoredScenes) + " scenes");
                document_.scenes->emplace_back();
                return wanted(true, Place::Scene);
            case Place::Scene: {
                SceneDocument& scene = document_.scenes->back();
                switch (memberIndex(kSceneMembers, f.key)) {
                    case 0: return openPattern(scene.pattern, wanted(true, Place::Pattern));
                    case 1: return openFlags(scene.mute, wanted(true, Place::Flags));
                    case 2: return openFlags(scene.solo, wanted(true, Place::Flags));
                    case -1: return Place::Skip;
                    default: fail(path + " must be a number");
                }
            }
            case Place::Flags: fail(path + " must be true or false");
            case Place::Skip: return Place::Skip;
        }
        return Place::Skip;
    }

    [[noreturn]] void wrongScalarType(const std::string& path, int rootMember) {
        fail(path + (rootMember == 0 ? " must be a string" : " must be a number"));
    }

    // Covers just the four places whose members are all scalars; childPlace deals with the others
    // itself.
    bool knownMember(const Frame& f) const {
        switch (f.place) {
            case Place::Slice: return memberIndex(kSliceMembers, f.key) >= 0;
            case Place::Effect: return memberIndex(pedalMembers(), f.key) >= 0;
            case Place::Reverb: return memberIndex(kReverbMembers, f.key) >= 0;
            case Place::Slot: return memberIndex(kSlotMembers, f.key) >= 0;
            default: return false;
        }
    }

    // What a known member of the top frame takes, as its description says.
    std::string expectedOf(const Frame& f) const {
        // Called only for members knownMember has accepted, so whatever is not named here, such as
        // "pitch" or "sliceIdx", takes a number.
        if (f.key == "enabled" || f.key == "isPlaying" || f.key == "reverse") return "true or false";
        if (f.key == "mode") return f.place == Place::Reverb ? "\"short\" or \"long\"" : "\"shot\" or \"loop\"";
        return "a number";
    }

    // The peak cache is optional and computed again when it cannot be used:
    // whatever is wrong inside it drops it, and the rest of it is passed over.
    Place dropCache() {
        document_.waveformCache = nullptr;
        // The cache is null from here on, so each open frame that would write into it has to
        // change. As Skip they read nothing more, and closing them runs no check on the cache.
        for (Frame& f : frames_)
            if (f.place == Place::Cache || f.place == Place::Levels || f.place == Place::Level || f.place == Place::Peak)
                f.place = Place::Skip;
        return Place::Skip;
    }

    void countElement() {
        Frame& f = frames_.back();
        if (f.place == Place::Slices || f.place == Place::Level || f.place == Place::Slots ||
            f.place == Place::Scenes || f.place == Place::Skip)
            ++f.count;
    }

    Place openPattern(PatternMap& pattern, Place place) {
        pattern.clear();
        // Points into document_, either at the root's pattern or at the last scene's. A further
        // scene is appended only after this one has closed, so the pointer holds for as long as
        // rows are read.
        pattern_ = &pattern;
        return place;
    }
    Place openFlags(FlagMap& flags, Place place) {
        flags.clear();
        flags_ = &flags;
        return place;
    }

    // The frame of the `scenes` member being read, if the reading is inside it.
    Frame* scenesFrame() {
        // None is found once the frame has been turned to Skip, so later events of scenes already
        // left out are no longer treated as part of them.
        for (Frame& f : frames_)
            if (f.place == Place::Scenes) return &f;
        return nullptr;
    }

    // Runs a step of the reading; what cannot be read inside `scenes` leaves
    // the scenes out and the rest of them is passed over.
    template <typename Step>
    void readingScenes(Step&& step) {
        try {
            step();
        } catch (const ProjectFormatError& e) {
            Frame* scenes = scenesFrame();
            // Outside `scenes` the error goes on to the caller of the parse and ends the load.
            if (!scenes) throw;
            // Runs from the scenes frame to the innermost one. Once they are Skip, nothing uses
            // pattern_ or flags_ again until another pattern or flag map opens, which matters
            // because leaveOut destroys the scenes they point into.
            for (Frame* f = scenes; f <= &frames_.back(); ++f) f->place = Place::Skip;
            // The reason carries the path, as in "scenes[2].bpm must be a number; scenes left
            // out".
            leaveOut("scenes", e.what());
        }
    }

    // Leaves out a member readers of the first format do not know, noting why.
    Place leaveOut(std::string_view member, const std::string& why) {
        // The reset also removes a good value that an earlier member of the same name may have
        // set.
        if (member == "scenes") document_.scenes.reset();
        if (member == "currentScene") document_.currentScene.reset();
        if (member == "masterVolume") document_.masterVolume.reset();
        document_.leftOut.push_back(why + "; " + std::string(member) + " left out");
        return Place::Skip;
    }

    // Rows, steps and flags of the scenes count against the steps the whole
    // document may hold.
    void countSceneEntry() {
        // Shares its counter with the steps of `sequencerPattern`; the limit is 65536 * 32 =
        // 2097152. Counting comes before the entry is stored, so the map never grows past the
        // bound.
        if (++patternSteps_ > kMostPatternSteps)
            fail("scenes hold more than " + std::to_string(kMostPatternSteps) + " steps, rows and flags");
    }

    bool close() {
        // Taken out before the pop, because the checks need the closed frame. They can throw
        // without readingScenes, since no place inside `scenes` fails on closing.
        const Frame f = std::move(frames_.back());
        frames_.pop_back();
        switch (f.place) {
            case Place::Root:
                requireAll(f, kRootMembers);
                if (document_.audioFileName.size() > kMaxSampleNameBytes)
                    fail("audioFileName is longer than " + std::to_string(kMaxSampleNameBytes) + " bytes");
                finished_ = true;
                break;
            case Place::Slice: {
                // Only `start` and `end` are demanded, the first two names of the table.
                requireAll(f, MemberNames(kSliceMembers).first(kSliceRequired));
                Slice& slice = document_.slices.back();
                // A slice with just its edges has seen = 3, so all seven are marked absent. Bit 9,
                // `reverse`, is not looked at.
                for (std::size_t i = 0; i < kSliceDefaulted.size(); ++i)
                    if (!(f.seen & (1u << (i + kSliceRequired)))) slice.markAbsent(kSliceDefaulted[i]);
                break;
            }
            case Place::Effects: requireAll(f, kEffectsMembers); break;
            case Place::Effect: {
                requireAll(f, pedalMembers());
                break;
            }
            case Place::Reverb: requireAll(f, kReverbMembers); break;
            case Place::Slot: requireAll(f, kSlotMembers); break;
            case Place::Cache:
                // Three members make (1 << 3) - 1 = 7; any other value means that one is missing.
                // The frame has been popped by now, so dropCache has only to clear the cache.
                if (f.seen != (1u << kCacheMembers.size()) - 1) dropCache();
                break;
            case Place::Levels:
                // The names were matched to known levels and the map holds each once, so an equal
                // size means that none is missing.
                if (document_.waveformCache->levels.size() != std::size(kWaveformLevels)) dropCache();
                break;
            case Place::Peak:
                if (f.seen != (1u << kPeakMembers.size()) - 1) dropCache();
                break;
            case Place::Scenes:
                // Too many have been refused on opening, so this finds too few: five give "scenes
                // holds 5 scenes, not 8". Scenes left out earlier close as Skip and do not get a
                // second reason.
                if (f.count != kStoredScenes)
                    leaveOut("scenes", "scenes holds " + std::to_string(f.count) + " scenes, not " +
                                           std::to_string(kStoredScenes));
                break;
            default: break;
        }
        return true;
    }

    bool scalar(const Scalar& v) {
        // A bare value such as 42 is valid JSON but opens no frame, and the readers below need
        // one.
        if (frames_.empty()) fail("project.json must be an object");
        readingScenes([&] { readScalar(v); });
        // After the reading, so that a failure names the element by its own index.
        countElement();
        return true;
    }

    void readScalar(const Scalar& v) {
        // Each place either takes the value, refuses it by name, or drops the cache; only Skip
        // ignores it whatever it is.
        switch (frames_.back().place) {
            case Place::Root: rootValue(v); break;
            case Place::Slice: sliceValue(v); break;
            case Place::Row: stepValue(v); break;
            case Place::Effects:
                switch (meet(kEffectsMembers)) {
                    case -1: break;
                    case 4: document_.effects->bypass = booleanOf(v); break;
                    default: fail(nextPath() + " must be an object");
                }
                break;
            case Place::Effect: pedalValue(v); break;
            case Place::Reverb: reverbValue(v); break;
            case Place::Cache: cacheValue(v); break;
            case Place::Peak: peakValue(v); break;
            case Place::Slot: slotValue(v); break;
            case Place::Scene: sceneValue(v); break;
            case Place::Flags: flagValue(v); break;
            case Place::Slices:
            case Place::Pattern:
            case Place::Slots:
            // These four hold only objects or rows. For Scenes the failure is caught by
            // readingScenes and costs the scenes alone.
            case Place::Scenes: fail(nextPath() + " must be an object");
            case Place::Levels:
            case Place::Level: dropCache(); break;
            case Place::Skip: break;
        }
    }

    double numberOf(const Scalar& v) {
        if (v.type != Scalar::Type::Number) fail(nextPath() + " must be a number");
        return v.number;
    }
    double numberIn(const Scalar& v, double lowest, double highest) {
        // JSON text cannot spell NaN or infinity, so the clamp always has an ordinary number to
        // work on.
        return std::clamp(numberOf(v), lowest, highest);
    }
    // A whole number held to a range, halves rounded up.
    int wholeIn(const Scalar& v, int lowest, int highest) {
        // Held to the range before the conversion, so the result fits an int: with a range of 0 to
        // 200, 12.5 gives 13 and 1e30 gives 200.
        return static_cast<int>(std::floor(numberIn(v, lowest, highest) + 0.5));
    }
    bool booleanOf(const Scalar& v) {
        if (v.type != Scalar::Type::Boolean) fail(nextPath() + " must be true or false");
        return v.flag;
    }
    std::string_view textOf(const Scalar& v) {
        if (v.type != Scalar::Type::String) fail(nextPath() + " must be a string");
        return v.text;
    }
    template <typename Enum>
    Enum namedOf(const Scalar& v, std::optional<Enum> (*fromName)(std::string_view), const char* allowed) {
        // A value that is no string and a string that names nothing end in the same description,
        // which lists what is allowed.
        const std::optional<Enum> named = v.type == Scalar::Type::String ? fromName(v.text) : std::nullopt;
        if (!named) fail(nextPath() + " must be " + allowed);
        return *named;
    }

    void rootValue(const Scalar& v) {
        switch (meet(kRootMembers)) {
            case 0: document_.audioFileName = textOf(v); return;
            // A tempo of 500 loads as 300 and one of 10 as 40; only a value that is no number
            // fails.
            case 1: document_.bpm = numberIn(v, 40, 300); return;
            case 2: document_.swingAmount = numberIn(v, 0, 100); return;
            case 3: fail(nextPath() + " must be an array");
            case 4: fail(nextPath() + " must be an object");
            default: break;
        }
        const std::string& key = frames_.back().key;
        if (key == "waveformCache") {
            // Null simply means no cache, and any other scalar is treated as one that cannot be
            // used; neither fails the document.
            if (v.type != Scalar::Type::Null) dropCache();
            document_.waveformCache = nullptr;
        } else if (key == "effects") {
            fail(nextPath() + " must be an object");
        } else if (key == "multiTempoSlices") {
            fail(nextPath() + " must be an array");
        } else if (key == "sourceBpm") {
            // Null stands for no source tempo, as leaving the member out does; anything else has
            // to be a number.
            document_.sourceBpm = v.type == Scalar::Type::Null ? std::nullopt : heldSourceBpm(numberOf(v));
        } else if (key == "stretchToTempo") {
            document_.stretchToTempo = booleanOf(v);
        } else if (key == "scenes") {
            leaveOut(key, "scenes must be an array");
        } else if (key == "currentScene") {
            // 3 and 3.0 pass, 3.5, -1 and 8 do not. The member is left out rather than held to the
            // range, since a clamped index would select a different scene. The range check also
            // comes before the cast to int.
            const bool scene = v.type == Scalar::Type::Number && v.number == std::trunc(v.number) && v.number >= 0 &&
                               v.number < static_cast<double>(kStoredScenes);
            if (!scene) return void(leaveOut(key, "currentScene must be a whole number from 0 to 7"));
            document_.currentScene = static_cast<int>(v.number);
        } else if (key == "masterVolume") {
            // A wrong type loses only this member, while a number out of range is held: 1.5
            // becomes 1.
            if (v.type != Scalar::Type::Number) return void(leaveOut(key, "masterVolume must be a number"));
            document_.masterVolume = std::clamp(v.number, 0.0, 1.0);
        }
    }

    void sliceValue(const Scalar& v) {
        Slice& slice = document_.slices.back();
        switch (meet(kSliceMembers)) {
            // The edges have no range here, unlike the values below, which are clamped.
            case 0: slice.start = numberOf(v); break;
            case 1: slice.end = numberOf(v); break;
            case 2: slice.pitch = numberIn(v, 0.25, 4); break;  // two octaves either way
            case 3: slice.volume = numberIn(v, 0, 1); break;
            case 4: slice.pan = numberIn(v, -1, 1); break;
            case 5: slice.enabled = booleanOf(v); break;
            case 6: slice.mode = namedOf(v, &sliceModeFromName, "\"shot\" or \"loop\""); break;
            // Fades are whole numbers with different upper ends, so 150 loads as 100 here and
            // stays 150 for `fadeOut`.
            case 7: slice.fadeIn = wholeIn(v, 0, 100); break;
            case 8: slice.fadeOut = wholeIn(v, 0, 200); break;
            case 9: slice.reverse = booleanOf(v); break;
            default: break;
        }
    }

    void stepValue(const Scalar& v) {
        const std::string& key = frames_.back().key;
        const int step = indexKey(key, frames_.back().path);
        // Both branches raise the same counter, but passing the limit costs only the scenes in the
        // first and the whole document in the second.
        if (scenesFrame())
            countSceneEntry();
        else if (++patternSteps_ > kMostPatternSteps)
            fail("sequencerPattern holds more than " + std::to_string(kMostPatternSteps) + " steps");
        (*pattern_)[rowPosition_][step] = namedOf(v, &stepStateFromName, "\"empty\", \"trigger\" or \"flame\"");
    }

    void sceneValue(const Scalar& v) {
        SceneDocument& scene = document_.scenes->back();
        switch (memberIndex(kSceneMembers, frames_.back().key)) {
            // Any number is accepted, negative or huge, since the result is always one of the
            // offered counts.
            case 3: scene.stepCount = nearestStepCount(numberOf(v)); break;
            case 4: scene.bpm = numberIn(v, kMinBpm, kMaxBpm); break;
            case -1: break;
            // The members left are the pattern and the two flag maps, which cannot be scalars.
            default: fail(nextPath() + " must be an object");
        }
    }

    void flagValue(const Scalar& v) {
        const int position = indexKey(frames_.back().key, frames_.back().path);
        // Counted before the flag is stored. Flags occur only in scenes, so going over the limit
        // leaves the scenes out.
        countSceneEntry();
        (*flags_)[position] = booleanOf(v);
    }

    void pedalValue(const Scalar& v) {
        const PedalShape& pedal = kPedals[static_cast<std::size_t>(pedal_)];
        const int member = meet(pedalMembers());
        if (member < 0) return;
        // Set when the `effects` object opened, so it holds a value whenever a pedal is being
        // read.
        Effects& effects = *document_.effects;
        // The three arrays are indexed by pedal_: 0 compressor, 1 overdrive, 2 decimator. A pedal
        // added to kPedals needs its pointer in each.
        double* amount[] = {&effects.compressor.ratio, &effects.overdrive.drive, &effects.decimator.bits};
        double* mix[] = {&effects.compressor.mix, &effects.overdrive.mix, &effects.decimator.mix};
        bool* enabled[] = {&effects.compressor.enabled, &effects.overdrive.enabled, &effects.decimator.enabled};
        // The range comes from the pedal's shape: 24 bits on the decimator load as 16, and a
        // compressor ratio of 0 as 1.
        if (member == 0) *amount[pedal_] = numberIn(v, pedal.lowest, pedal.highest);
        if (member == 1) *mix[pedal_] = numberIn(v, 0, 100);
        if (member == 2) *enabled[pedal_] = booleanOf(v);
    }

    void reverbValue(const Scalar& v) {
        ReverbSettings& reverb = document_.effects->reverb;
        switch (meet(kReverbMembers)) {
            case 0: reverb.mode = namedOf(v, &reverbModeFromName, "\"short\" or \"long\""); break;
            // The reverb's mix ends at 50 where the pedals' ends at 100, so a stored 80 loads as
            // 50.
            case 1: reverb.mix = numberIn(v, 0, 50); break;
            case 2: reverb.enabled = booleanOf(v); break;
            default: break;
        }
    }

    void cacheValue(const Scalar& v) {
        const int member = meet(kCacheMembers);
        if (member < 0) return;
        // No range is applied to the duration or the rate; waveformCacheFitsSample compares both
        // with the sample later.
        if (member == 2 || v.type != Scalar::Type::Number) {
            dropCache();
            return;
        }
        (member == 0 ? document_.waveformCache->duration : document_.waveformCache->sampleRate) = v.number;
    }

    void peakValue(const Scalar& v) {
        const int member = meet(kPeakMembers);
        if (member < 0) return;
        if (v.type != Scalar::Type::Number) {
            dropCache();
            return;
        }
        // level_ was set when the level opened and the peak was appended when its object opened,
        // so back() is the peak being read.
        WaveformPeak& peak = document_.waveformCache->levels[level_].back();
        (member == 0 ? peak.rms : member == 1 ? peak.min : peak.max) = v.number;
    }

    void slotValue(const Scalar& v) {
        MultiTempoSlot& slot = document_.multiTempoSlices->back();
        switch (meet(kSlotMembers)) {
            case 0: {
                const double index = numberOf(v);
                // Refused rather than clamped, as another index would tie the slot to another
                // slice. 2.5, -1 and 65536 fail; 65535 is the last accepted.
                if (index != std::trunc(index) || index < 0 || index >= kMaxSlicePositions)
                    fail(nextPath() + " must be a whole number from 0 to " + std::to_string(kMaxSlicePositions - 1));
                slot.sliceIdx = static_cast<int>(index);
                // insert reports whether the index was new; each slice may have one slot only. The
                // failure reads like "multiTempoSlices[2].sliceIdx repeats slice 5".
                if (!slotPositions_.insert(slot.sliceIdx).second)
                    fail(frames_.back().path + ".sliceIdx repeats slice " + std::to_string(slot.sliceIdx));
                break;
            }
            case 1: slot.bpm = numberIn(v, 10, 300); break;
            case 2: slot.volume = numberIn(v, 0, 100); break;
            case 3: slot.isPlaying = booleanOf(v); break;
            default: break;
        }
    }

    // The level a stored name stands for ("zoom4" -> 4), or none for any other name.
    static std::optional<int> levelOfName(const std::string& name) {
        // Compares whole names made from the levels rather than parsing digits, so other spellings
        // such as "zoom04" match nothing.
        for (int level : kWaveformLevels)
            if (name == waveformLevelName(level)) return level;
        return std::nullopt;
    }

    ProjectDocument document_;
    // The open containers, outermost first; empty before the root opens and after it closes.
    std::vector<Frame> frames_;
    bool finished_ = false;
    PatternMap* pattern_ = nullptr;  // the pattern being read
    FlagMap* flags_ = nullptr;       // the mute or solo flags being read
    // The row that stepValue stores into, set as the row opens.
    int rowPosition_ = 0;
    // Index into kPedals, valid while an Effect frame is open.
    int pedal_ = 0;
    // Key into the cache's levels, valid while a Level frame is open.
    int level_ = 0;
    // Steps of `sequencerPattern` plus rows, steps and flags of all scenes. It never goes down,
    // even when scenes are left out.
    std::size_t patternSteps_ = 0;
    // The slices that slots have named so far, kept to find repeats.
    std::set<int> slotPositions_;
};

}  // namespace

ProjectDocument parseProjectDocument(std::string_view text) {
    DocumentReader reader;
    // The result needs no check, because the reader throws instead of returning false. The parser
    // also refuses text after the root object, so a document followed by more content fails
    // although finished_ is set.
    Json::sax_parse(text.begin(), text.end(), &reader);
    return reader.take();
}

}  // namespace norv
