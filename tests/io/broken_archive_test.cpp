// Broken and hostile archives: each is refused with its notice, and the record
// (and the reverb send) is exactly as it was before.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include <nlohmann/json.hpp>

#include "hostile_archives_fixture.h"
#include "effects/rack_logic.h"
#include "io/project_archive_format.h"
#include "io/project_document.h"
#include "io/slice_export.h"
#include "io/wav_encoder.h"
#include "model/changes.h"
#include "project_fixture.h"
#include "zip_bytes_fixture.h"

namespace norv::test {
namespace {

using Json = nlohmann::ordered_json;

// One row of the table of refusals: the archive to load and a piece of text its notice must hold,
// so that an archive refused for some other reason than the intended one fails the test. The name
// appears in failure messages alone.
struct BrokenCase {
    const char* name;
    ByteBuffer archive;
    const char* detail;  // in the description after "Error loading project: "; null: no audio
};

// Saves a small project through the program's own save and takes it apart into WAV bytes and JSON
// document. The cases put the two together again with one thing changed, so the change is what
// decides how the load ends.
class BrokenArchive : public ProjectTest {
protected:
    void SetUp() override {
        ProjectTest::SetUp();
        // 4000 frames last 0.25 s here, that is 16000 a second; the export case below counts on
        // both numbers.
        useSample(makeSample(4000), "loop.wav");
        auto slice = std::make_shared<Slice>();
        slice->end = 0.2;
        state.slices = {slice};
        (*currentPattern(state))[0][3] = StepState::Trigger;
        // One slot, so that the cases can damage multiTempoSlices[0] or append a copy of it as
        // multiTempoSlices[1].
        state.multiTempoSlices = {{0, 90, 50, true, std::nullopt}};
        const ByteBuffer saved = save();
        wav = storedEntry(saved, "audio.wav");
        document = Json::parse(storedEntryText(saved, "project.json"));
        // A fatal failure in SetUp keeps the test body from running, so the helpers below can
        // count on audio bytes and on a document that is an object.
        ASSERT_FALSE(wav.empty());
        ASSERT_TRUE(document.is_object());
    }

    // Takes raw text, not a Json value, so that text no JSON writer would produce can be stored
    // too. The audio goes in first and uncompressed: the CRC case finds it as entry 0 and changes
    // a byte of the WAV data itself.
    ByteBuffer withDocumentText(const std::string& text) const {
        return otherToolZip({{"audio.wav", wav}, {"project.json", bytesOf(text)}}, ZIP_CM_STORE);
    }
    ByteBuffer withDocument(const std::function<void(Json&)>& change) const {
        // Changes a copy, so the cases do not depend on one another or on their order.
        Json changed = document;
        change(changed);
        return withDocumentText(changed.dump());
    }
    // The document's text with one piece of it replaced.
    ByteBuffer withEdit(const std::string& from, const std::string& to) const {
        // Edits the text because the Json type cannot carry these faults: dump() writes NaN and
        // Infinity as null and throws on invalid UTF-8. It writes no spaces either, which is why
        // the pieces searched for look like "bpm":120. The first match is the one replaced.
        std::string text = document.dump();
        const std::size_t at = text.find(from);
        // An ASSERT cannot stand in a function that returns a value. A piece not found therefore
        // fails the test here, and the check below keeps replace() from throwing on npos.
        EXPECT_NE(at, std::string::npos) << from;
        if (at != std::string::npos) text.replace(at, from.size(), to);
        return withDocumentText(text);
    }
    // The unchanged document put through the same packing as the broken ones, which shows that the
    // packing is not what gets them refused.
    ByteBuffer valid() const { return withDocument([](Json&) {}); }

    ByteBuffer wav;
    Json document;
};

TEST_F(BrokenArchive, EachIsRefusedWithItsNoticeAndChangesNothing) {
    const ByteBuffer good = valid();
    const std::string text = document.dump();
    // A ZIP keeps its central directory at the end, so the first half of the bytes has lost it.
    ByteBuffer truncated(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(good.size() / 2));
    ByteBuffer corrupted = good;  // one sample of the stored WAV data changed: the CRC no longer matches
    // XOR with a value other than 0 is sure to change the byte. The sizes and the recorded CRC
    // stay as they were, so the archive still opens and the fault shows when the entry is read.
    corrupted[entryDataOffset(corrupted, rawZip(corrupted).entries[0]) + 100] ^= 0x55;
    // The entry really holds 1 MiB of zeros. The notice expected is the one about the 2 GiB limit,
    // so the declared size has to be judged before the data is.
    ByteBuffer bomb = otherToolZip({{"audio.wav", ByteBuffer(1 << 20, 0)}, {"project.json", bytesOf(text)}});
    declareSize(bomb, "audio.wav", 0xC0000000u);  // claims 3 GiB
    ByteBuffer hugeDocument = otherToolZip({{"audio.wav", wav}, {"project.json", bytesOf(text)}});
    // 100 << 20 is 104857600 bytes, above the 64 MiB the notice names, while the document itself
    // is small.
    declareSize(hugeDocument, "project.json", 100u << 20);
    ByteBuffer lyingSize = otherToolZip({{"audio.wav", ByteBuffer(1 << 20, 0)}, {"project.json", bytesOf(text)}});
    // The data unpacks to 1048576 bytes, 1047576 more than declared; a reader that sized its
    // buffer by the declaration must not write on past it.
    declareSize(lyingSize, "audio.wav", 1000);
    ByteBuffer overclaiming = otherToolZip({{"audio.wav", wav}, {"project.json", bytesOf(text)}});
    declareSize(overclaiming, "audio.wav", 0x60000000u);  // 1.5 GiB, within the limit, but not there

    // For a faulty document the detail is mostly the path of the member at fault, such as
    // slices[0].end, so the notice must point at the right place. A vector, since more cases are
    // added below.
    std::vector<BrokenCase> cases = {
        {"empty file", {}, "empty"},
        {"no ZIP at all", bytesOf("PK but not really a zip archive"), "ZIP"},
        {"truncated", truncated, "ZIP"},
        {"CRC mismatch", corrupted, "audio.wav"},
        {"declared 3 GiB (deflate bomb)", bomb, "larger than 2 GiB"},
        {"document declared 100 MiB", hugeDocument, "larger than 64 MiB"},
        {"more data than declared", lyingSize, "audio.wav"},
        {"less data than declared", overclaiming, "audio.wav"},
        {"folder entries only", otherToolZip({{"audio.wav/", {}}, {"project.json/", {}}}), "project.json"},
        {"no project.json", otherToolZip({{"audio.wav", wav}}), "project.json"},
        {"no audio entry", otherToolZip({{"project.json", bytesOf(text)}, {"sample.wav", wav}}), nullptr},
        {"audio entry no audio", otherToolZip({{"audio.wav", bytesOf("not audio")}, {"project.json", bytesOf(text)}}),
         "audio.wav"},
        {"audio entry empty", otherToolZip({{"audio.wav", {}}, {"project.json", bytesOf(text)}}), "audio.wav"},
        {"invalid JSON", withDocumentText("{\"audioFileName\": "), "JSON"},
        {"invalid UTF-8", withEdit("loop.wav", "loop\xff.wav"), "JSON"},
        {"document an array", withDocumentText("[1, 2]"), "object"},
        {"NaN", withEdit("\"bpm\":120", "\"bpm\":NaN"), "JSON"},
        {"endless string", withEdit("\"loop.wav\"", "\"" + std::string(100000, 'x')), "JSON"},
        {"Infinity", withEdit("\"pitch\":1", "\"pitch\":Infinity"), "JSON"},
        {"number beyond double", withEdit("\"bpm\":120", "\"bpm\":1e999"), "JSON"},
        {"endless number beyond double", withEdit("\"bpm\":120", "\"bpm\":" + std::string(100000, '9') + "e999"),
         "JSON"},
        {"audioFileName missing", withDocument([](Json& d) { d.erase("audioFileName"); }), "audioFileName"},
        {"audioFileName a number", withDocument([](Json& d) { d["audioFileName"] = 7; }), "audioFileName"},
        {"bpm a string", withDocument([](Json& d) { d["bpm"] = "120"; }), "bpm"},
        {"slices missing", withDocument([](Json& d) { d.erase("slices"); }), "slices"},
        {"slices an object", withDocument([](Json& d) { d["slices"] = Json::object(); }), "slices"},
        {"slice a number", withDocument([](Json& d) { d["slices"][0] = 3; }), "slices[0]"},
        {"slice without end", withDocument([](Json& d) { d["slices"][0].erase("end"); }), "slices[0].end"},
        {"enabled a string", withDocument([](Json& d) { d["slices"][0]["enabled"] = "true"; }), "slices[0].enabled"},
        {"mode unknown", withDocument([](Json& d) { d["slices"][0]["mode"] = "reverse"; }), "slices[0].mode"},
        {"reverse a number", withDocument([](Json& d) { d["slices"][0]["reverse"] = 1; }), "slices[0].reverse"},
        {"pattern missing", withDocument([](Json& d) { d.erase("sequencerPattern"); }), "sequencerPattern"},
        {"pattern key not a number", withDocument([](Json& d) { d["sequencerPattern"]["one"] = Json::object(); }),
         "\"one\""},
        {"pattern key negative", withDocument([](Json& d) { d["sequencerPattern"]["-1"] = Json::object(); }),
         "\"-1\""},
        {"pattern key huge", withDocument([](Json& d) { d["sequencerPattern"]["99999999999"] = Json::object(); }),
         "\"99999999999\""},
        {"pattern key padded", withDocument([](Json& d) { d["sequencerPattern"]["01"] = Json::object(); }), "\"01\""},
        {"step unknown", withDocument([](Json& d) { d["sequencerPattern"]["0"]["3"] = "loud"; }),
         "sequencerPattern.0.3"},
        {"row an array", withDocument([](Json& d) { d["sequencerPattern"]["0"] = Json::array(); }),
         "sequencerPattern.0"},
        {"effects partial", withDocument([](Json& d) { d["effects"].erase("reverb"); }), "effects.reverb"},
        {"ratio null", withDocument([](Json& d) { d["effects"]["compressor"]["ratio"] = nullptr; }),
         "effects.compressor.ratio"},
        {"bypass a number", withDocument([](Json& d) { d["effects"]["bypass"] = 1; }), "effects.bypass"},
        {"slot index negative", withDocument([](Json& d) { d["multiTempoSlices"][0]["sliceIdx"] = -1; }),
         "multiTempoSlices[0].sliceIdx"},
        {"slot index huge", withDocument([](Json& d) { d["multiTempoSlices"][0]["sliceIdx"] = 1e12; }),
         "multiTempoSlices[0].sliceIdx"},
        {"slot twice", withDocument([](Json& d) { d["multiTempoSlices"].push_back(d["multiTempoSlices"][0]); }),
         "multiTempoSlices[1]"},
        {"slots an object", withDocument([](Json& d) { d["multiTempoSlices"] = Json::object(); }),
         "multiTempoSlices"},
    };

    Json tooManySlices = document;
    tooManySlices["slices"] = Json::array();
    // The loop runs to kMaxSlicePositions inclusive and so adds one slice more than the limit;
    // each is a valid copy, which leaves their number as the sole fault.
    for (int i = 0; i <= kMaxSlicePositions; ++i) tooManySlices["slices"].push_back(document["slices"][0]);
    cases.push_back({"more slices than the format can use", withDocumentText(tooManySlices.dump()),
                     "more than 65536 slices"});
    // The document object is a level itself: 64 arrays within it make 65. The test below loads the
    // neighbouring case, 63 arrays and 64 levels.
    cases.push_back({"nested one level too deep", withDocumentText(withNestedArrays(text, 64)), "deeper than 64"});
    // Taken by non-const reference so that the archive can be moved out. Name and detail are kept
    // as pointers and must point to text that outlives this list.
    for (HostileArchive& hostile : hostileArchives(wav, text))
        cases.push_back({hostile.name, std::move(hostile.archive), hostile.detail});

    // Something set away from its start value everywhere, the send included.
    state.effects.reverb.mix = 30;
    // The document says 120, so a load that got as far as the tempo before refusing would show.
    currentSceneOf(state).bpm = 133;
    updateReverbMix(state.effects);
    std::vector<Change> announced;
    // Subscribed after the changes above, so those are not counted. It catches what the snapshots
    // cannot: a load that changes the record, announces it and then puts it back.
    const Subscription subscription =
        subscribe({Change::SampleReplaced, Change::SlicesReplaced, Change::Pattern, Change::Scene, Change::Effects},
                  [&](Change c) { announced.push_back(c); });
    // Taken once for all the cases, so small changes cannot add up unseen from one load to the
    // next.
    const RecordSnapshot before = snapshotOf(state);
    for (const BrokenCase& c : cases) {
        const QString notice = load(c.archive);
        if (c.detail) {
            EXPECT_TRUE(notice.startsWith("Error loading project: ")) << c.name << ": " << notice.toStdString();
            EXPECT_TRUE(notice.contains(c.detail)) << c.name << ": " << notice.toStdString();
            // Two of the documents carry a run of 100000 characters that a notice could have
            // quoted.
            EXPECT_LT(notice.size(), 300) << c.name;  // quotes nothing long from the file
        } else {
            // A project without audio has a notice of its own, without the usual prefix, hence the
            // null detail.
            EXPECT_EQ(notice, "No audio file found in project") << c.name;
        }
        EXPECT_TRUE(snapshotOf(state) == before) << c.name;
    }
    // Checked before the good archive is loaded, so that what that load announces does not count.
    EXPECT_TRUE(announced.empty());

    // The same record still takes a good archive.
    EXPECT_EQ(load(good), "Project loaded successfully!");
}

// Renames an entry in place, in its local header and in the central
// directory alike; the new name has the old one's length.
void renameEntry(ByteBuffer& archive, const std::string& from, const std::string& to) {
    // Equal lengths keep the length fields and all later offsets right. A failure here returns
    // from this helper alone; the caller goes on.
    ASSERT_EQ(from.size(), to.size());
    for (const RawZipEntry& e : rawZip(archive).entries) {
        if (e.name != from) continue;
        // In a ZIP the name follows the fixed part of its header, 30 bytes in the local one and 46
        // in the central one. Both are rewritten because a reader may go by either.
        std::memcpy(archive.data() + e.localOffset + 30, to.data(), to.size());
        std::memcpy(archive.data() + e.centralOffset + 46, to.data(), to.size());
    }
}

// What the format allows loads: members with a creation value left out,
// values beyond a control's range (held to it), slice edges past the sample
// (silence there), rows and steps the grid does not show, a peak cache that
// cannot be used (built again), members it does not know, and of two entries
// of one name the first.
TEST_F(BrokenArchive, WhatTheFormatAllowsLoads) {
    // Reads the record when called, so it gives a copy of the slice the latest load made; at()
    // throws if there is none.
    const auto firstSlice = [] { return *state.slices.at(0); };
    // Shared by the cases with a damaged peak cache: the load must succeed and still leave a cache
    // that fits the sample. The ASSERT keeps a null cache from being dereferenced.
    const auto cacheFitsTheSample = [] {
        ASSERT_NE(state.waveformCache, nullptr);
        EXPECT_TRUE(waveformCacheFitsSample(*state.waveformCache, *state.audioBuffer));
    };
    Json peaks8193 = Json::array();
    // Every peak is well formed, so the number of them is all that is unusual.
    for (int i = 0; i < 8193; ++i) peaks8193.push_back({{"rms", 0}, {"min", 0}, {"max", 0}});
    // libzip refuses a second entry under a name already taken, so the doubles go in under other
    // names of the same length and are renamed afterwards. They differ from the first ones: the
    // second audio is cut short and the second document is empty, so using either would show.
    ByteBuffer duplicates = otherToolZip({{"audio.wav", wav},
                                          {"audio.wax", ByteBuffer(wav.begin(), wav.begin() + 2044)},
                                          {"project.json", bytesOf(document.dump())},
                                          {"project.jsoo", bytesOf("{}")}},
                                         ZIP_CM_STORE);
    renameEntry(duplicates, "audio.wax", "audio.wav");
    renameEntry(duplicates, "project.jsoo", "project.json");

    // Each check runs right after its own archive has loaded and reads the record from it. The
    // lambdas hold the helpers above by reference, which live as long as this table.
    const struct {
        const char* name;
        ByteBuffer archive;
        std::function<void()> check;
    } cases[] = {
        {"bpm huge", withDocument([](Json& d) { d["bpm"] = 1e300; }),
         [] {
             EXPECT_EQ(currentSceneOf(state).bpm, 300);
             // The tempo must be held to 300 in the stored scene as well as in the current one.
             EXPECT_EQ(state.scenes[0].bpm, 300);
         }},
        {"swing negative", withDocument([](Json& d) { d["swingAmount"] = -1; }),
         [] { EXPECT_EQ(state.swingAmount, 0); }},
        {"pitch zero", withDocument([](Json& d) { d["slices"][0]["pitch"] = 0; }),
         [&] { EXPECT_EQ(firstSlice().pitch, 0.25); }},
        {"volume above 1", withDocument([](Json& d) { d["slices"][0]["volume"] = 1.2; }),
         [&] { EXPECT_EQ(firstSlice().volume, 1); }},
        {"pan beyond the left", withDocument([](Json& d) { d["slices"][0]["pan"] = -3; }),
         [&] { EXPECT_EQ(firstSlice().pan, -1); }},
        {"fades fractional and huge",
         withDocument([](Json& d) {
             d["slices"][0]["fadeIn"] = 2.5;
             d["slices"][0]["fadeOut"] = 1e12;
         }),
         [&] {
             // 2.5 rounds up to 3, and 1e12 is held to 200.
             EXPECT_EQ(firstSlice().fadeIn, 3);
             EXPECT_EQ(firstSlice().fadeOut, 200);
         }},
        {"reverb mix 60", withDocument([](Json& d) { d["effects"]["reverb"]["mix"] = 60; }),
         [] {
             EXPECT_EQ(state.effects.reverb.mix, 50);
             // The knob has its own scale: the largest mix, 50, reads 100 on it.
             EXPECT_EQ(knobControlValue(state.effects, KnobId::ReverbMix), 100);
         }},
        {"slice start negative", withDocument([](Json& d) { d["slices"][0]["start"] = -0.1; }),
         [&] { EXPECT_EQ(firstSlice().start, -0.1); }},
        {"slice reaching past the sample",
         withDocument([](Json& d) {
             d["slices"][0]["start"] = 0.2;
             d["slices"][0]["end"] = 0.3;  // the sample is 0.25 s long
         }),
         [&] {
             // The edge is kept as written, not drawn in to the sample's end at 0.25 s.
             EXPECT_EQ(firstSlice().end, 0.3);
             const std::vector<double> frames = sliceExportSamples(*state.audioBuffer, 0.2, 0.3);
             // 0.1 s at 16000 frames a second is 1600 frames. The sample ends 0.05 s in, so frame
             // 799 is the last one with sound and silence starts at 800.
             ASSERT_EQ(frames.size(), 1600u);
             EXPECT_NE(frames[799], 0);
             for (std::size_t i = 800; i < frames.size(); ++i) ASSERT_EQ(frames[i], 0) << i;
         }},
        {"slice lacking every member with a creation value",
         withDocument([](Json& d) {
             // The end is not in this list: a slice without it is refused, as the test above
             // shows.
             for (const char* member : {"pitch", "volume", "pan", "enabled", "mode", "fadeIn", "fadeOut"})
                 d["slices"][0].erase(member);
         }),
         [&] {
             Slice expected;
             expected.start = 0;
             expected.end = 0.2;
             expected.expanded = std::nullopt;
             // Copied from the loaded slice, so the comparison leaves this member out; the save
             // below tests what comes of it.
             expected.absentMembers = firstSlice().absentMembers;
             EXPECT_EQ(firstSlice(), expected);
             const Json saved = Json::parse(storedEntryText(save("again.zip"), "project.json"));
             // Members that were left out stay out when the project is saved again, instead of
             // being written with their creation values.
             EXPECT_EQ(saved["slices"][0], (Json{{"start", 0}, {"end", 0.2}}));
         }},
        {"rows and steps the grid does not show",
         withDocument([](Json& d) {
             d["sequencerPattern"]["0"]["32"] = "trigger";
             d["sequencerPattern"]["70"]["400"] = "flame";
         }),
         [&] {
             // Hidden steps must be in the record and, below, in the next save, so that loading
             // and saving a project does not lose them. Row 70 has no slice either.
             EXPECT_EQ(stepAt(*currentPattern(state), 0, 32), StepState::Trigger);
             EXPECT_EQ(stepAt(*currentPattern(state), 70, 400), StepState::Flame);
             const Json saved = Json::parse(storedEntryText(save("again.zip"), "project.json"));
             EXPECT_EQ(saved["sequencerPattern"]["0"]["32"], "trigger");
             EXPECT_EQ(saved["sequencerPattern"]["70"]["400"], "flame");
         }},
        {"cache levels an array", withDocument([](Json& d) { d["waveformCache"]["levels"] = Json::array(); }),
         cacheFitsTheSample},
        {"cache level a string", withDocument([](Json& d) { d["waveformCache"]["levels"]["zoom1"] = "peaks"; }),
         cacheFitsTheSample},
        {"cache peak without max", withDocument([](Json& d) { d["waveformCache"]["levels"]["zoom2"][5].erase("max"); }),
         cacheFitsTheSample},
        {"cache peak a string", withDocument([](Json& d) { d["waveformCache"]["levels"]["zoom2"][5]["rms"] = "0"; }),
         cacheFitsTheSample},
        {"cache a string", withDocument([](Json& d) { d["waveformCache"] = "cache"; }), cacheFitsTheSample},
        {"cache level of 8193 peaks", withDocument([&](Json& d) { d["waveformCache"]["levels"]["zoom4"] = peaks8193; }),
         cacheFitsTheSample},
        {"members it does not know",
         withDocument([](Json& d) {
             d["comment"] = {{"by", "another tool"}, {"list", {1, 2, {3}}}};
             d["slices"][0]["expanded"] = true;
         }),
         [&] { EXPECT_FALSE(firstSlice().expanded); }},
        {"nested 64 levels deep", withDocumentText(withNestedArrays(document.dump(), 63)), [] {}},
        {"two entries of each name: the first wins", duplicates,
         [] {
             EXPECT_EQ(state.audioBuffer->length(), 4000u);
             EXPECT_EQ(state.sampleName, "loop.wav");
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Fatal, because after a refused load the check would be reading the record of the case
        // before.
        ASSERT_EQ(load(c.archive), "Project loaded successfully!");
        c.check();
    }
}

}  // namespace
}  // namespace norv::test
