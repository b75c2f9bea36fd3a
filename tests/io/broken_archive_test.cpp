// Broken and hostile archives: each is refused with its notice, and the record
// (and the reverb send) is exactly as it was before.
#include <gtest/gtest.h>

#include <functional>

#include <nlohmann/json.hpp>

#include "io/wav_encoder.h"
#include "model/changes.h"
#include "project_fixture.h"
#include "zip_bytes_fixture.h"

namespace norv::test {
namespace {

using Json = nlohmann::ordered_json;

struct BrokenCase {
    const char* name;
    ByteBuffer archive;
    const char* detail;  // in the description after "Error loading project: "; null: no audio
};

class BrokenArchive : public ProjectTest {
protected:
    void SetUp() override {
        ProjectTest::SetUp();
        useSample(makeSample(4000), "loop.wav");
        auto slice = std::make_shared<Slice>();
        slice->end = 0.2;
        state.slices = {slice};
        (*state.sequencerPattern)[0][3] = StepState::Trigger;
        state.multiTempoSlices = {{0, 90, 50, true, std::nullopt}};
        const ByteBuffer saved = save();
        wav = storedEntry(saved, "audio.wav");
        document = Json::parse(storedEntryText(saved, "project.json"));
        ASSERT_FALSE(wav.empty());
        ASSERT_TRUE(document.is_object());
    }

    ByteBuffer withDocumentText(const std::string& text) const {
        return otherToolZip({{"audio.wav", wav}, {"project.json", bytesOf(text)}}, ZIP_CM_STORE);
    }
    ByteBuffer withDocument(const std::function<void(Json&)>& change) const {
        Json changed = document;
        change(changed);
        return withDocumentText(changed.dump());
    }
    // The document's text with one piece of it replaced.
    ByteBuffer withEdit(const std::string& from, const std::string& to) const {
        std::string text = document.dump();
        const std::size_t at = text.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        if (at != std::string::npos) text.replace(at, from.size(), to);
        return withDocumentText(text);
    }
    ByteBuffer valid() const { return withDocument([](Json&) {}); }

    ByteBuffer wav;
    Json document;
};

TEST_F(BrokenArchive, EachIsRefusedWithItsNoticeAndChangesNothing) {
    const ByteBuffer good = valid();
    const std::string text = document.dump();
    ByteBuffer truncated(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(good.size() / 2));
    ByteBuffer corrupted = good;  // one sample of the stored WAV data changed: the CRC no longer matches
    corrupted[entryDataOffset(corrupted, rawZip(corrupted).entries[0]) + 100] ^= 0x55;
    ByteBuffer bomb = otherToolZip({{"audio.wav", ByteBuffer(1 << 20, 0)}, {"project.json", bytesOf(text)}});
    declareSize(bomb, "audio.wav", 0xC0000000u);  // claims 3 GiB
    ByteBuffer hugeDocument = otherToolZip({{"audio.wav", wav}, {"project.json", bytesOf(text)}});
    declareSize(hugeDocument, "project.json", 100u << 20);
    ByteBuffer lyingSize = otherToolZip({{"audio.wav", ByteBuffer(1 << 20, 0)}, {"project.json", bytesOf(text)}});
    declareSize(lyingSize, "audio.wav", 1000);
    ByteBuffer overclaiming = otherToolZip({{"audio.wav", wav}, {"project.json", bytesOf(text)}});
    declareSize(overclaiming, "audio.wav", 0x60000000u);  // 1.5 GiB, within the limit, but not there

    const BrokenCase cases[] = {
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
        {"bpm huge", withDocument([](Json& d) { d["bpm"] = 1e300; }), "bpm"},
        {"swing negative", withDocument([](Json& d) { d["swingAmount"] = -1; }), "swingAmount"},
        {"slices missing", withDocument([](Json& d) { d.erase("slices"); }), "slices"},
        {"slices an object", withDocument([](Json& d) { d["slices"] = Json::object(); }), "slices"},
        {"slice a number", withDocument([](Json& d) { d["slices"][0] = 3; }), "slices[0]"},
        {"slice without end", withDocument([](Json& d) { d["slices"][0].erase("end"); }), "slices[0].end"},
        {"slice start negative", withDocument([](Json& d) { d["slices"][0]["start"] = -0.1; }), "slices[0].start"},
        {"slice past the sample", withDocument([](Json& d) { d["slices"][0]["end"] = 10; }), "slices[0]"},
        {"pitch zero", withDocument([](Json& d) { d["slices"][0]["pitch"] = 0; }), "slices[0].pitch"},
        {"volume above 1", withDocument([](Json& d) { d["slices"][0]["volume"] = 1.5; }), "slices[0].volume"},
        {"enabled a string", withDocument([](Json& d) { d["slices"][0]["enabled"] = "true"; }), "slices[0].enabled"},
        {"mode unknown", withDocument([](Json& d) { d["slices"][0]["mode"] = "reverse"; }), "slices[0].mode"},
        {"fadeIn fractional", withDocument([](Json& d) { d["slices"][0]["fadeIn"] = 2.5; }), "slices[0].fadeIn"},
        {"pattern missing", withDocument([](Json& d) { d.erase("sequencerPattern"); }), "sequencerPattern"},
        {"pattern key not a number", withDocument([](Json& d) { d["sequencerPattern"]["one"] = Json::object(); }),
         "\"one\""},
        {"pattern key negative", withDocument([](Json& d) { d["sequencerPattern"]["-1"] = Json::object(); }),
         "\"-1\""},
        {"pattern key huge", withDocument([](Json& d) { d["sequencerPattern"]["99999999999"] = Json::object(); }),
         "\"99999999999\""},
        {"pattern key padded", withDocument([](Json& d) { d["sequencerPattern"]["01"] = Json::object(); }), "\"01\""},
        {"step beyond 32", withDocument([](Json& d) { d["sequencerPattern"]["0"]["32"] = "trigger"; }), "\"32\""},
        {"step unknown", withDocument([](Json& d) { d["sequencerPattern"]["0"]["3"] = "loud"; }),
         "sequencerPattern.0.3"},
        {"row an array", withDocument([](Json& d) { d["sequencerPattern"]["0"] = Json::array(); }),
         "sequencerPattern.0"},
        {"effects partial", withDocument([](Json& d) { d["effects"].erase("reverb"); }), "effects.reverb"},
        {"reverb mix 60", withDocument([](Json& d) { d["effects"]["reverb"]["mix"] = 60; }), "effects.reverb.mix"},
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
        {"cache levels an array", withDocument([](Json& d) { d["waveformCache"]["levels"] = Json::array(); }),
         "waveformCache.levels"},
        {"cache level a string", withDocument([](Json& d) { d["waveformCache"]["levels"]["zoom1"] = "peaks"; }),
         "waveformCache.levels.zoom1"},
        {"cache peak without max", withDocument([](Json& d) { d["waveformCache"]["levels"]["zoom2"][5].erase("max"); }),
         "waveformCache.levels.zoom2[5].max"},
        {"cache a string", withDocument([](Json& d) { d["waveformCache"] = "cache"; }), "waveformCache"},
    };

    // Something set away from its start value everywhere, the send included.
    state.effects.reverb.mix = 30;
    state.bpm = 133;
    updateReverbMix();
    std::vector<Change> announced;
    const Subscription subscription =
        subscribe({Change::SampleReplaced, Change::SlicesReplaced, Change::Pattern, Change::Scene, Change::Effects},
                  [&](Change c) { announced.push_back(c); });
    const RecordSnapshot before = snapshotOf(state);
    for (const BrokenCase& c : cases) {
        const QString notice = load(c.archive);
        if (c.detail) {
            EXPECT_TRUE(notice.startsWith("Error loading project: ")) << c.name << ": " << notice.toStdString();
            EXPECT_TRUE(notice.contains(c.detail)) << c.name << ": " << notice.toStdString();
            EXPECT_LT(notice.size(), 300) << c.name;  // quotes nothing long from the file
        } else {
            EXPECT_EQ(notice, "No audio file found in project") << c.name;
        }
        EXPECT_TRUE(snapshotOf(state) == before) << c.name;
    }
    EXPECT_TRUE(announced.empty());

    // The same record still takes a good archive.
    EXPECT_EQ(load(good), "Project loaded successfully!");
}

}  // namespace
}  // namespace norv::test
