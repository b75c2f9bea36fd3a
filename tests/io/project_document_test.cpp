// The project document's text: member order, layout and number forms, and
// reading it back to the same values.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "io/json_writer.h"
#include "io/project_document.h"
#include "model/tempo_stretch.h"
#include "sequencer/scenes/pattern_editing.h"

namespace norv {
namespace {

// Shared input of the writing and reading tests. Most values differ from what a fresh
// ProjectDocument holds, so a member that is skipped or swapped shows up. It must stay in step
// with kSmallDocumentText below, since the two are compared in both directions.
ProjectDocument smallDocument() {
    ProjectDocument d;
    d.audioFileName = "bätida (1).wav";
    d.bpm = 120;
    d.swingAmount = 12.5;
    Slice slice;
    slice.start = 0.25;
    slice.end = 1;
    // Seven semitones up, 2^(7/12), needs 17 significant digits (1.4983070768766815) to read back
    // to the same double, so a writer that rounds to fewer digits fails here.
    slice.pitch = std::pow(2.0, 7.0 / 12.0);
    slice.volume = 0.35;
    slice.pan = -0.7;
    slice.enabled = false;
    slice.mode = SliceMode::Loop;
    slice.fadeIn = 0;
    slice.fadeOut = 200;
    d.slices = {slice};
    // Row 12 has no steps and must still come out as an empty object. Row 0 uses both ends of a
    // 32-step pattern, 0 and 31.
    d.sequencerPattern = {{0, {{0, StepState::Trigger}, {31, StepState::Flame}}}, {12, {}}};
    d.effects = Effects{};
    d.effects->reverb.mix = 12.5;
    d.effects->reverb.mode = ReverbMode::Long;
    d.effects->bypass = true;
    // The last value, 1.5, is the slot's nextNoteTime. It has no counterpart in the expected text,
    // and the reading test checks that it comes back unset.
    d.multiTempoSlices = std::vector<MultiTempoSlot>{{3, 90, 55, true, 1.5}};
    return d;
}

// Written out by hand from the layout rules.
const char* const kSmallDocumentText = R"({
  "audioFileName": "bätida (1).wav",
  "bpm": 120,
  "swingAmount": 12.5,
  "slices": [
    {
      "start": 0.25,
      "end": 1,
      "pitch": 1.4983070768766815,
      "volume": 0.35,
      "pan": -0.7,
      "enabled": false,
      "mode": "loop",
      "fadeIn": 0,
      "fadeOut": 200
    }
  ],
  "sequencerPattern": {
    "0": {
      "0": "trigger",
      "31": "flame"
    },
    "12": {}
  },
  "effects": {
    "compressor": {
      "ratio": 1,
      "mix": 0,
      "enabled": true
    },
    "overdrive": {
      "drive": 0,
      "mix": 0,
      "enabled": true
    },
    "decimator": {
      "bits": 16,
      "mix": 0,
      "enabled": true
    },
    "reverb": {
      "mode": "long",
      "mix": 12.5,
      "enabled": true
    },
    "bypass": true
  },
  "waveformCache": null,
  "multiTempoSlices": [
    {
      "sliceIdx": 3,
      "bpm": 90,
      "volume": 55,
      "isPlaying": true
    }
  ]
})";

// Compares the whole text byte for byte. The raw literal opens directly with the brace and ends on
// the closing one, so an added line break at either end would fail.
TEST(ProjectDocumentText, HasTheFixedOrderAndLayoutWithoutAFinalLineBreak) {
    EXPECT_EQ(projectDocumentText(smallDocument()), kSmallDocumentText);
}

// Bpm 120 and swing 0 are the values of a fresh document. Effects and multi-tempo slots are unset
// and vanish from the text, while an unset waveform cache is still written as null.
TEST(ProjectDocumentText, LeavesOutWhatTheDocumentLacksAndWritesEmptyContainersOnOneLine) {
    ProjectDocument d;
    d.audioFileName = "x";
    EXPECT_EQ(projectDocumentText(d), "{\n  \"audioFileName\": \"x\",\n  \"bpm\": 120,\n  \"swingAmount\": 0,\n"
                                      "  \"slices\": [],\n  \"sequencerPattern\": {},\n  \"waveformCache\": null\n}");
}

// The table covers whole numbers without a decimal point, negative zero losing its sign, exponents
// with an explicit plus when positive, and NaN, which JSON cannot express and which becomes null.
// One third needs 16 digits to read back as the same double.
TEST(ProjectDocumentText, NumbersTakeTheShortestFormThatReadsBack) {
    const struct {
        double value;
        const char* text;
    } cases[] = {
        {120.0, "120"},         {-3.0, "-3"},          {-0.0, "0"},
        {0.1, "0.1"},           {1e-7, "1e-7"},        {-2.5e-5, "-2.5e-5"},
        {1.5e300, "1.5e+300"},  {1e21, "1e+21"},       {4096.5, "4096.5"},
        {1.0 / 3.0, "0.3333333333333333"},
        {std::numeric_limits<double>::quiet_NaN(), "null"},
    };
    for (const auto& c : cases) {
        // appendJsonNumber adds to the end of the string it is given, so each case starts with a
        // fresh one.
        std::string text;
        appendJsonNumber(text, c.value);
        EXPECT_EQ(text, c.text) << c.value;
    }
}

TEST(ProjectDocumentText, InvalidUtf8InTheNameIsReplacedNotThrown) {
    ProjectDocument d;
    // The literal is split after \xff because a hex escape takes as many hex digits as follow, and
    // the b would be read as part of it. The byte 0xFF occurs nowhere in valid UTF-8. The expected
    // text below is split for the same reason.
    d.audioFileName = "a\xff" "b\"\n";
    const std::string text = projectDocumentText(d);
    // U+FFFD in its UTF-8 bytes, the quote and the line break escaped.
    EXPECT_NE(text.find("\"audioFileName\": \"a\xEF\xBF\xBD" "b\\\"\\n\""), std::string::npos) << text;
}

TEST(ProjectDocumentParse, ReadsBackEveryValueExactly) {
    const ProjectDocument d = smallDocument();
    // Reads the handwritten text and not the writer's output, so a mistake shared by reader and
    // writer cannot cancel itself out.
    const ProjectDocument back = parseProjectDocument(kSmallDocumentText);
    EXPECT_EQ(back.audioFileName, d.audioFileName);
    EXPECT_EQ(back.bpm, d.bpm);
    EXPECT_EQ(back.swingAmount, d.swingAmount);
    // An assertion that stops the test, because the lines after it index into the list. The checks
    // before the slot list is dereferenced do the same.
    ASSERT_EQ(back.slices.size(), 1u);
    Slice expected = d.slices[0];
    expected.expanded = std::nullopt;  // never stored
    // Exact equality of doubles is intended: the number form is chosen to read back to the same
    // value, so no tolerance is needed even for 0.35 or -0.7.
    EXPECT_EQ(back.slices[0], expected);
    EXPECT_EQ(back.sequencerPattern, d.sequencerPattern);
    EXPECT_EQ(back.effects, d.effects);
    EXPECT_EQ(back.waveformCache, nullptr);
    ASSERT_TRUE(back.multiTempoSlices);
    ASSERT_EQ(back.multiTempoSlices->size(), 1u);
    const MultiTempoSlot& slot = back.multiTempoSlices->front();
    EXPECT_EQ(slot.sliceIdx, 3);
    EXPECT_EQ(slot.bpm, 90);
    EXPECT_EQ(slot.volume, 55);
    EXPECT_TRUE(slot.isPlaying);
    EXPECT_FALSE(slot.nextNoteTime);  // never stored
    // Writing the parsed document again must give the same text, which also catches state set by
    // the parser that would change the output, such as members marked absent.
    EXPECT_EQ(projectDocumentText(back), kSmallDocumentText);
}

// The document has no slots, so the two members come directly after the waveform cache, with the
// sample tempo first.
TEST(ProjectDocumentText, TheSampleTempoAndTheStretchSwitchFollowTheSlotsWhenGiven) {
    ProjectDocument d;
    d.audioFileName = "x";
    d.sourceBpm = 96.5;
    d.stretchToTempo = true;
    EXPECT_EQ(projectDocumentText(d), "{\n  \"audioFileName\": \"x\",\n  \"bpm\": 120,\n  \"swingAmount\": 0,\n"
                                      "  \"slices\": [],\n  \"sequencerPattern\": {},\n  \"waveformCache\": null,\n"
                                      "  \"sourceBpm\": 96.5,\n  \"stretchToTempo\": true\n}");
    // Switched off, the stretch flag is left out entirely and not written as false. The parse test
    // below shows that an absent flag reads as false, so nothing is lost.
    d.stretchToTempo = false;
    EXPECT_EQ(projectDocumentText(d).find("stretchToTempo"), std::string::npos);
}

// The sample tempo is rounded to one decimal, so 96.56 becomes 96.6, and then held to its limits:
// 5 rises to kSourceBpmMin and 900 falls to kSourceBpmMax. A wrong type is not corrected but
// refuses the document.
TEST(ProjectDocumentParse, TheSampleTempoIsHeldToItsRangeAndNullOrAbsentIsNone) {
    // Each case brings its own leading comma, so the empty string still yields valid JSON for the
    // case with no members at all.
    const auto withMembers = [](const std::string& members) {
        return R"({"audioFileName": "x", "bpm": 120, "swingAmount": 0, "slices": [], "sequencerPattern": {})" +
               members + "}";
    };
    const struct {
        const char* members;
        std::optional<double> bpm;
        bool stretch;
    } cases[] = {
        {"", std::nullopt, false},
        {R"(, "sourceBpm": null)", std::nullopt, false},
        {R"(, "sourceBpm": 96.5, "stretchToTempo": true)", 96.5, true},
        {R"(, "sourceBpm": 96.56)", 96.6, false},
        {R"(, "sourceBpm": 5)", kSourceBpmMin, false},
        {R"(, "sourceBpm": 900, "stretchToTempo": false)", kSourceBpmMax, false},
    };
    for (const auto& c : cases) {
        const ProjectDocument d = parseProjectDocument(withMembers(c.members));
        EXPECT_EQ(d.sourceBpm, c.bpm) << c.members;
        EXPECT_EQ(d.stretchToTempo, c.stretch) << c.members;
    }
    // A value of the wrong type throws here, unlike the scenes, current scene and master volume
    // further down, which are left out with a reason while the document still reads. The number 1
    // does not count as true.
    EXPECT_THROW(parseProjectDocument(withMembers(R"(, "sourceBpm": "fast")")), ProjectFormatError);
    EXPECT_THROW(parseProjectDocument(withMembers(R"(, "stretchToTempo": 1)")), ProjectFormatError);
    EXPECT_EQ(parseProjectDocument(kSmallDocumentText).sourceBpm, std::nullopt);
}

// The cache is kept when its levels are exactly the five zoom names. One extra or missing name
// drops the whole cache, not just that level, and the rest of the document still reads.
TEST(ProjectDocumentParse, PeakCacheLevelsWithOtherNamesAreDropped) {
    const std::string peaks = R"([{"rms": 0.1, "min": -0.2, "max": 0.3}])";
    const std::string five = R"("zoom1": )" + peaks + R"(, "zoom2": )" + peaks + R"(, "zoom4": )" + peaks +
                             R"(, "zoom8": )" + peaks + R"(, "zoom16": )" + peaks;
    auto document = [](const std::string& levels) {
        return R"({"audioFileName": "a", "bpm": 120, "swingAmount": 0, "slices": [], "sequencerPattern": {},
                   "waveformCache": {"duration": 1, "sampleRate": 8000, "levels": {)" +
               levels + "}}}";
    };
    const ProjectDocument kept = parseProjectDocument(document(five));
    ASSERT_NE(kept.waveformCache, nullptr);
    EXPECT_EQ(kept.waveformCache->levels.size(), 5u);
    // Levels are keyed by the number after "zoom", so "zoom16" is found at 16. The extra
    // parentheses keep the macro from splitting its arguments at the commas inside the braces.
    EXPECT_EQ(kept.waveformCache->levels.at(16).front(), (WaveformPeak{0.1, -0.2, 0.3}));

    EXPECT_EQ(parseProjectDocument(document(five + R"(, "zoom3": )" + peaks)).waveformCache, nullptr);
    EXPECT_EQ(parseProjectDocument(document(R"("zoom1": )" + peaks)).waveformCache, nullptr);
}

const std::string kBareDocument =
    R"({"audioFileName": "a", "bpm": 120, "swingAmount": 0, "slices": [], "sequencerPattern": {}})";

// Removes the closing brace of kBareDocument and puts the member in its place, so the constant
// must end in that brace and the member must come without a comma. For example, "x": 1 gives a
// text ending in "sequencerPattern": {}, "x": 1}.
std::string documentWith(const std::string& member) {
    std::string text = kBareDocument;
    text.pop_back();
    return text + ", " + member + "}";
}

// A slice that lacks members holds their creation values (a fade-in of 1 ms,
// a fade-out of 50 ms) and is written back with exactly the members it had.
TEST(ProjectDocumentParse, SliceMembersLeftOutReadAsCreationValuesAndStayOut) {
    // Written in the writer's own layout and order, including the null cache, so that the final
    // check can compare the output with this text as a whole.
    const std::string text = R"({
  "audioFileName": "a",
  "bpm": 120,
  "swingAmount": 0,
  "slices": [
    {
      "start": 0.5,
      "end": 1,
      "volume": 0.5,
      "mode": "loop"
    },
    {
      "start": 1,
      "end": 2
    }
  ],
  "sequencerPattern": {},
  "waveformCache": null
})";
    const ProjectDocument d = parseProjectDocument(text);
    ASSERT_EQ(d.slices.size(), 2u);
    const Slice& first = d.slices[0];
    EXPECT_EQ(first.volume, 0.5);
    EXPECT_EQ(first.mode, SliceMode::Loop);
    EXPECT_EQ(first.pitch, 1);
    EXPECT_EQ(first.pan, 0);
    EXPECT_TRUE(first.enabled);
    EXPECT_EQ(first.effectiveFadeInMs(), 1);
    EXPECT_EQ(first.effectiveFadeOutMs(), 50);
    EXPECT_TRUE(first.lacks(SliceMember::FadeIn));
    EXPECT_FALSE(first.lacks(SliceMember::Volume));
    // Seven bits set, one for each slice member besides start and end that the small document's
    // text shows, from pitch to fadeOut. Reverse is absent here too but is checked on its own
    // below.
    EXPECT_EQ(d.slices[1].absentMembers, 0x7F);
    EXPECT_FALSE(first.reverse);
    EXPECT_FALSE(d.slices[1].reverse);
    EXPECT_EQ(projectDocumentText(d), text);
}

// `reverse` is written only when on, after the fades; read as given, off when absent.
TEST(ProjectDocumentParse, ReverseIsReadAsGivenAndWrittenOnlyWhenOn) {
    // The slice object is left open after its end value, so each case can add its member with a
    // leading comma or add nothing before the rest closes it.
    const std::string edges = R"({"audioFileName": "a", "bpm": 120, "swingAmount": 0, "slices": [{"start": 0, "end": 1)";
    const std::string rest = R"(}], "sequencerPattern": {}})";
    const struct {
        const char* member;
        bool reverse;
    } cases[] = {{"", false}, {R"(, "reverse": false)", false}, {R"(, "reverse": true)", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.member);
        ProjectDocument d = parseProjectDocument(edges + c.member + rest);
        ASSERT_EQ(d.slices.size(), 1u);
        EXPECT_EQ(d.slices[0].reverse, c.reverse);
        // The input slice has just start and end, and the writer leaves out members marked absent.
        // Clearing the marks brings out the fades, which the check of reverse's position needs: it
        // must follow a fadeOut of 50.
        d.slices[0].absentMembers = 0;  // every other member written
        const std::string written = projectDocumentText(d);
        if (c.reverse)
            EXPECT_NE(written.find("\"fadeOut\": 50,\n      \"reverse\": true\n    }"), std::string::npos) << written;
        else
            EXPECT_EQ(written.find("reverse"), std::string::npos) << written;
        EXPECT_EQ(parseProjectDocument(written).slices[0].reverse, c.reverse);
    }
}

TEST(ProjectDocumentParse, NestingAndListsAreBoundedWhereTheyArise) {
    // Returns the refusal's message, or "read" when parsing succeeds, so both outcomes fit one
    // comparison. An exception of another type passes through and fails the test.
    auto errorOf = [](const std::string& text) -> std::string {
        try {
            parseProjectDocument(text);
        } catch (const ProjectFormatError& e) {
            return e.what();
        }
        return "read";
    };
    // Holds 63 brackets and not 64, because the document's own object counts as the first level.
    // As a member it reaches level 64 and is read; one more pair of brackets makes 65 and is
    // refused.
    const std::string nested64 = std::string(63, '[') + std::string(63, ']');
    EXPECT_EQ(errorOf(documentWith("\"x\": " + nested64)), "read");
    EXPECT_EQ(errorOf(documentWith("\"x\": [" + nested64 + "]")), "project.json nests deeper than 64 levels");
    // Refused at the 65th level, before the rest of the text is read.
    EXPECT_EQ(errorOf(std::string(100000, '[')), "project.json must be an object");
    // The brackets are never closed, so getting the depth message and not a syntax error shows
    // that the limit acts while the text is being read. The bare brackets above fail sooner, as
    // the outermost value is not an object.
    EXPECT_EQ(errorOf("{\"x\": " + std::string(100000, '[')), "project.json nests deeper than 64 levels");

    std::string slots = "\"multiTempoSlices\": [";
    // The loop runs to kMaxSlicePositions inclusive and so makes one slot too many. The remainder
    // keeps each index in range, with the last wrapping to 0, so that the count is what gets
    // refused and not an index.
    for (int i = 0; i <= kMaxSlicePositions; ++i)
        slots += (i ? "," : "") + std::string("{\"sliceIdx\": ") + std::to_string(i % kMaxSlicePositions) +
                 ", \"bpm\": 120, \"volume\": 100, \"isPlaying\": false}";
    EXPECT_EQ(errorOf(documentWith(slots + "]")), "multiTempoSlices holds more than 65536 slots");
}

// Rows for positions without a slice, steps past the longest pattern: kept
// as they are and written back the same.
TEST(ProjectDocumentParse, ThePatternIsKeptUnfiltered) {
    // Covers a step beyond 31, an explicit "empty" step, a row without steps and a very large
    // position. Dropping any of these as meaningless would change what a project gives back when
    // saved again.
    const ProjectDocument d = parseProjectDocument(R"({"audioFileName": "a", "bpm": 120, "swingAmount": 0,
        "slices": [], "sequencerPattern": {"0": {"31": "trigger", "32": "flame", "999": "empty"}, "65535": {},
        "123456789": {"0": "trigger"}}})");
    const PatternMap expected = {{0, {{31, StepState::Trigger}, {32, StepState::Flame}, {999, StepState::Empty}}},
                                 {65535, {}},
                                 {123456789, {{0, StepState::Trigger}}}};
    EXPECT_EQ(d.sequencerPattern, expected);
    EXPECT_EQ(parseProjectDocument(projectDocumentText(d)).sequencerPattern, expected);
}

TEST(ProjectDocumentParse, ALevelLongerThan8192PeaksDropsTheCache) {
    // Builds all five expected levels with the same number of peaks. With a name missing, the
    // cache would be dropped for that reason and the length limit would go untested.
    auto cacheWith = [](std::size_t peaks) {
        std::string level = "[";
        for (std::size_t i = 0; i < peaks; ++i) level += (i ? "," : "") + std::string(R"({"rms": 0, "min": 0, "max": 0})");
        level += "]";
        std::string levels;
        for (const char* name : {"zoom1", "zoom2", "zoom4", "zoom8", "zoom16"})
            levels += (levels.empty() ? "\"" : ", \"") + std::string(name) + "\": " + level;
        return documentWith(R"("waveformCache": {"duration": 1, "sampleRate": 8000, "levels": {)" + levels + "}}");
    };
    // The accepted length is checked as well as the refused one: it shows that the built text is
    // otherwise valid, so the one extra peak per level is what drops the cache in the next line.
    EXPECT_NE(parseProjectDocument(cacheWith(8192)).waveformCache, nullptr);
    EXPECT_EQ(parseProjectDocument(cacheWith(8193)).waveformCache, nullptr);
}

}  // namespace
}  // namespace norv

namespace norv {
namespace {

// A document of the whole project: every scene different, flags on and off.
ProjectDocument wholeDocument() {
    ProjectDocument d = smallDocument();
    d.currentScene = 5;
    d.scenes.emplace();
    for (int i = 0; i < static_cast<int>(kStoredScenes); ++i) {
        SceneDocument& scene = d.scenes->emplace_back();
        // The remainder wraps over seven step counts: scene 5 takes entry 0, which is 8 steps, and
        // scenes 0 and 7 both take entry 2.
        scene.stepCount = kStepCounts[(i + 2) % 7];
        // Scene 5 is the current one set above. Its false flag on 3 is deliberate: a flag stored
        // as off must be written and read back, not dropped as if absent.
        if (i == 5) {
            scene.mute = {{0, true}, {3, false}};
            continue;  // its pattern and tempo are the document's own
        }
        // Each scene gets its own row and steps: scene 0 uses steps 0 and 31, scene 7 uses 7 and
        // 24. Step 40 lies past the longest pattern and is empty, and must survive in scenes too.
        scene.pattern = {{i, {{i, StepState::Trigger}, {31 - i, StepState::Flame}, {40, StepState::Empty}}}};
        scene.solo = {{i + 1, true}};
        scene.bpm = 60 + 20 * i;
    }
    d.masterVolume = 0.333;
    return d;
}

TEST(ProjectDocumentWhole, TheRestOfTheProjectFollowsTheMembersEveryReaderKnowsAndReadsBack) {
    const ProjectDocument d = wholeDocument();
    const std::string text = projectDocumentText(d);
    // The first format's document comes first, unchanged; the rest follows it.
    const std::string first = kSmallDocumentText;
    // Two characters are cut from the end of the first document, its line break and closing brace,
    // since a comma follows there once more members are written. Everything before that point must
    // match exactly.
    ASSERT_EQ(text.substr(0, first.size() - 2), first.substr(0, first.size() - 2));
    EXPECT_NE(text.find("  ],\n  \"currentScene\": 5,\n  \"scenes\": [\n    {\n      \"pattern\": {"), std::string::npos);
    EXPECT_TRUE(text.ends_with("  ],\n  \"masterVolume\": 0.333\n}")) << text;
    // The current scene's entry holds its flags and step count only.
    EXPECT_NE(text.find("    {\n      \"mute\": {\n        \"0\": true,\n        \"3\": false\n      },\n"
                        "      \"solo\": {},\n      \"stepCount\": 8\n    },"),
              std::string::npos)
        << text;

    const ProjectDocument back = parseProjectDocument(text);
    EXPECT_EQ(back.currentScene, 5);
    ASSERT_TRUE(back.scenes);
    // Compares all eight scenes at once, including the current one, whose entry must come back
    // with no pattern or tempo of its own.
    EXPECT_EQ(*back.scenes, *d.scenes);
    EXPECT_EQ(back.masterVolume, 0.333);
    EXPECT_TRUE(back.leftOut.empty());
    EXPECT_EQ(back.sequencerPattern, d.sequencerPattern);
    EXPECT_EQ(projectDocumentText(back), text);
}

// What a scene entry leaves out reads as a new scene's; members no version
// writes are passed over, inside an entry and beside the scenes.
TEST(ProjectDocumentWhole, MembersLeftOutReadAsNewAndUnknownOnesArePassedOver) {
    // The array is left open so the loop can add seven empty entries. A list of any other length
    // than eight is left out whole, and nothing could then be checked.
    std::string scenes = R"("scenes": [{"stepCount": 12, "later": {"x": [1, {"y": null}]}})";
    for (int i = 1; i < 8; ++i) scenes += ", {}";
    const ProjectDocument d = parseProjectDocument(documentWith(scenes + R"(], "laterStill": [[{}]])"));
    ASSERT_TRUE(d.scenes);
    EXPECT_EQ(d.scenes->front().stepCount, 12);
    for (std::size_t i = 1; i < 8; ++i) EXPECT_EQ((*d.scenes)[i], SceneDocument{}) << i;
    // Members that were not in the text stay unset and are not filled with defaults, so a caller
    // can tell an absent value from a stored one.
    EXPECT_FALSE(d.currentScene);
    EXPECT_FALSE(d.masterVolume);
    EXPECT_TRUE(d.leftOut.empty());

    const ProjectDocument bare = parseProjectDocument(kBareDocument);
    EXPECT_FALSE(bare.scenes);
    EXPECT_FALSE(bare.currentScene);
    EXPECT_FALSE(bare.masterVolume);
}

// Step counts go to the nearest permitted one: 13 becomes 12, while 14 lies midway between 12 and
// 16 and becomes 16. Values outside are held to 8 and 32, tempo to 40 and 300, and a fractional
// tempo in range is kept.
TEST(ProjectDocumentWhole, ValuesBeyondTheControlsAreHeldToThem) {
    const struct {
        const char* member;
        int stepCount;
        double bpm;
        double volume;
    } cases[] = {
        {R"("stepCount": 13, "bpm": 500)", 12, 300, 0.7},
        {R"("stepCount": 14, "bpm": 1)", 16, 40, 0.7},  // halfway goes up
        {R"("stepCount": 2, "bpm": 97.5)", 8, 97.5, 0.7},
        {R"("stepCount": 1e9, "bpm": 120)", 32, 120, 0.7},
    };
    for (const auto& c : cases) {
        std::string scenes = std::string("\"scenes\": [{") + c.member + "}";
        for (int i = 1; i < 8; ++i) scenes += ", {}";
        const ProjectDocument d = parseProjectDocument(documentWith(scenes + "]"));
        ASSERT_TRUE(d.scenes) << c.member;
        EXPECT_EQ(d.scenes->front().stepCount, c.stepCount) << c.member;
        EXPECT_EQ(d.scenes->front().bpm, c.bpm) << c.member;
    }
    // Master volume is held to 0 through 1. Out-of-range numbers are corrected silently here,
    // whereas an out-of-range current scene is left out with a reason.
    EXPECT_EQ(parseProjectDocument(documentWith(R"("masterVolume": 3)")).masterVolume, 1);
    EXPECT_EQ(parseProjectDocument(documentWith(R"("masterVolume": -1)")).masterVolume, 0);
}

// A member of the rest that cannot be read is left out whole, with the
// reason, and the document reads as one without it would.
TEST(ProjectDocumentWhole, AnUnreadableMemberOfTheRestIsLeftOutWithItsReason) {
    // Puts the faulty entry first and pads the list to eight, so the error found is the entry's
    // own and not a wrong count. A single bad entry costs the whole scene list.
    auto eightScenes = [](const std::string& first) {
        std::string scenes = "\"scenes\": [" + first;
        for (int i = 1; i < 8; ++i) scenes += ", {}";
        return scenes + "]";
    };
    // Each reason gives the path to the fault, such as scenes[0].pattern.0.3, then what was left
    // out. For the current scene, a string or fraction gets the range message, but an array gets
    // the message about needing a number.
    const struct {
        std::string member;
        const char* reason;
    } cases[] = {
        {R"("currentScene": 8)", "currentScene must be a whole number from 0 to 7; currentScene left out"},
        {R"("currentScene": 1.5)", "currentScene must be a whole number from 0 to 7; currentScene left out"},
        {R"("currentScene": "2")", "currentScene must be a whole number from 0 to 7; currentScene left out"},
        {R"("currentScene": [2])", "currentScene must be a number; currentScene left out"},
        {R"("masterVolume": "loud")", "masterVolume must be a number; masterVolume left out"},
        {R"("masterVolume": {"left": 1})", "masterVolume must be a number; masterVolume left out"},
        {R"("scenes": {})", "scenes must be an array; scenes left out"},
        {R"("scenes": 8)", "scenes must be an array; scenes left out"},
        {R"("scenes": [{}, {}, {}, {}, {}, {}, {}])", "scenes holds 7 scenes, not 8; scenes left out"},
        {R"("scenes": [{}, {}, {}, {}, {}, {}, {}, {}, {"pattern": {}}])",
         "scenes holds more than 8 scenes; scenes left out"},
        {eightScenes("[]"), "scenes[0] must be an object; scenes left out"},
        {eightScenes("7"), "scenes[0] must be an object; scenes left out"},
        {eightScenes(R"({"stepCount": "16"})"), "scenes[0].stepCount must be a number; scenes left out"},
        {eightScenes(R"({"bpm": {}})"), "scenes[0].bpm must be a number; scenes left out"},
        {eightScenes(R"({"pattern": []})"), "scenes[0].pattern must be an object; scenes left out"},
        {eightScenes(R"({"pattern": {"0": {"3": "boom"}}})"),
         "scenes[0].pattern.0.3 must be \"empty\", \"trigger\" or \"flame\"; scenes left out"},
        {eightScenes(R"({"pattern": {"-1": {}}})"),
         "scenes[0].pattern has a member \"-1\" that is no index; scenes left out"},
        {eightScenes(R"({"mute": {"0": "yes"}})"), "scenes[0].mute.0 must be true or false; scenes left out"},
        {eightScenes(R"({"solo": {"x": true}})"), "scenes[0].solo has a member \"x\" that is no index; scenes left out"},
        {eightScenes(R"({"solo": {"1": [true]}})"), "scenes[0].solo.1 must be true or false; scenes left out"},
    };
    for (const auto& c : cases) {
        // Beside it, the pattern and a readable member of the rest stay.
        const bool volume = c.member.starts_with("\"masterVolume\"");
        // The tempo is 97 and not the default 120, so the later check proves that it was read and
        // did not just stay at its initial value.
        const std::string text = R"({"audioFileName": "a", "bpm": 97, "swingAmount": 0, "slices": [],
            "sequencerPattern": {"2": {"1": "flame"}}, )" + c.member +
                                 (volume ? R"(, "currentScene": 3})" : R"(, "masterVolume": 0.25})");
        ProjectDocument d;
        ASSERT_NO_THROW(d = parseProjectDocument(text)) << c.member;
        // Exactly one reason is expected, so a fault reported twice, or a complaint about the
        // readable companion, fails as well.
        EXPECT_EQ(d.leftOut, std::vector<std::string>{c.reason}) << c.member;
        EXPECT_FALSE(d.scenes) << c.member;
        EXPECT_EQ(d.currentScene, volume ? std::optional(3) : std::nullopt) << c.member;
        EXPECT_EQ(d.masterVolume, volume ? std::nullopt : std::optional(0.25)) << c.member;
        EXPECT_EQ(d.bpm, 97) << c.member;
        EXPECT_EQ(d.sequencerPattern, (PatternMap{{2, {{1, StepState::Flame}}}})) << c.member;
    }
}

}  // namespace
}  // namespace norv
