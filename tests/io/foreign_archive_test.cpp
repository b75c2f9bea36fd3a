// Loading archives the program did not write itself: re-packed by another
// tool, with several audio entries or folders, without the optional members,
// or with a peak cache that does not fit the sample.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include <nlohmann/json.hpp>

#include "audio/engine/decoding/decoder.h"
#include "io/project_archive_format.h"
#include "io/project_document.h"
#include "io/wav_encoder.h"
#include "project_fixture.h"
#include "zip_bytes_fixture.h"

namespace norv::test {
namespace {

class ForeignArchive : public ProjectTest {
protected:
    void SetUp() override {
        ProjectTest::SetUp();
        useSample(makeSample(4000), "loop.wav");
        fillProject();
        saved = save();
        wav = storedEntry(saved, "audio.wav");
        document = storedEntryText(saved, "project.json");
        resetRecord();
    }
    ByteBuffer saved, wav;
    std::string document;
};

TEST_F(ForeignArchive, DeflatedRepackLoadsTheSameProject) {
    ASSERT_EQ(load(saved), "Project loaded successfully!");
    const RecordSnapshot fromStored = snapshotOf(state);
    const ByteBuffer repacked = otherToolZip({{"audio.wav", wav}, {"project.json", bytesOf(document)}});
    ASSERT_EQ(rawZip(repacked).entries[0].method, ZIP_CM_DEFLATE);
    resetRecord();
    ASSERT_EQ(load(repacked), "Project loaded successfully!");
    EXPECT_EQ(snapshotOf(state).slices, fromStored.slices);
    EXPECT_EQ(projectDocumentText(projectDocumentOf(state)), document);
}

// A deflated WAV file longer than what the decoder holds at hand, with
// chunks after its data: the decoder reads past the audio to them and goes
// back, and the entry is inflated again from its start. The sample is the
// same as that file decoded from memory.
TEST_F(ForeignArchive, ADeflatedWavReadBackAndForthLoadsAsFromMemory) {
    std::vector<float> ramp(800000);  // 1.6 MB of audio
    for (std::size_t i = 0; i < ramp.size(); ++i) ramp[i] = static_cast<float>((i % 1000) / 1000.0 - 0.5);
    ByteBuffer longWav = encodeWavFile(ramp, static_cast<std::uint32_t>(kRate));
    const char list[] = "LIST\x04\0\0\0INFO";
    longWav.insert(longWav.end(), list, list + 12);
    const auto fromMemory = engine::decodeAudio(longWav.data(), longWav.size(), kRate);
    ASSERT_EQ(fromMemory->length(), ramp.size());

    for (const std::int32_t method : {ZIP_CM_DEFLATE, ZIP_CM_STORE}) {
        SCOPED_TRACE(method);
        resetRecord();
        ASSERT_EQ(load(otherToolZip({{"audio.wav", longWav}, {"project.json", bytesOf(document)}}, method)),
                  "Project loaded successfully!");
        ASSERT_EQ(state.audioBuffer->length(), ramp.size());
        EXPECT_TRUE(std::equal(fromMemory->getChannelData(0), fromMemory->getChannelData(0) + ramp.size(),
                               state.audioBuffer->getChannelData(0)));
    }
}

TEST_F(ForeignArchive, TheFirstAudioEntryInArchiveOrderIsTheSample) {
    const ByteBuffer other = encodeWavFile(std::vector<float>(4000, -0.5f), 16000);
    ASSERT_EQ(load(otherToolZip({{"project.json", bytesOf(document)}, {"audio.zzz", other}, {"audio.wav", wav}})),
              "Project loaded successfully!");
    EXPECT_EQ(state.audioBuffer->getChannelData(0)[100], -0.5f);
}

TEST_F(ForeignArchive, FoldersAndEntriesInFoldersAreNoAudio) {
    const ByteBuffer other = encodeWavFile(std::vector<float>(4000, -0.5f), 16000);
    const ByteBuffer archive = otherToolZip(
        {{"audio.wav/", {}}, {"sub/audio.wav", other}, {"project.json", bytesOf(document)}, {"audio.flac", wav}});
    ASSERT_EQ(load(archive), "Project loaded successfully!");
    EXPECT_NE(state.audioBuffer->getChannelData(0)[100], -0.5f);
}

TEST_F(ForeignArchive, OptionalMembersAbsent) {
    nlohmann::ordered_json json = nlohmann::ordered_json::parse(document);
    json.erase("effects");
    json.erase("multiTempoSlices");
    json.erase("waveformCache");
    Effects current;
    current.overdrive = {70, 20, false};
    current.bypass = true;
    state.effects = current;
    state.multiTempoSlices = {{0, 100, 50, true, std::nullopt}};
    useSample(makeSample(1000), "previous.wav");
    const auto previousCache = state.waveformCache;

    ASSERT_EQ(load(otherToolZip({{"audio.wav", wav}, {"project.json", bytesOf(json.dump())}})),
              "Project loaded successfully!");
    EXPECT_EQ(state.effects, current);             // kept
    EXPECT_TRUE(state.multiTempoSlices.empty());   // none
    ASSERT_NE(state.waveformCache, previousCache);  // the loaded sample's own peaks
    EXPECT_EQ(*state.waveformCache, *generateWaveformCache(*state.audioBuffer, kWaveformPixelsPerLevel, kNoWindowWidth));
    EXPECT_EQ(outputStage().reverbWetGainNode->gain().value(), 0.0f);  // the kept bypass rules the send

    json["waveformCache"] = nullptr;
    ASSERT_EQ(load(otherToolZip({{"audio.wav", wav}, {"project.json", bytesOf(json.dump())}})),
              "Project loaded successfully!");
    EXPECT_EQ(*state.waveformCache, *generateWaveformCache(*state.audioBuffer, kWaveformPixelsPerLevel, kNoWindowWidth));
}

// As an archive written before slices could be reversed: every slice plays
// forwards, the rest loads as it is stored, and saving writes no `reverse`.
TEST_F(ForeignArchive, AnArchiveWithoutReverseLoadsAsBefore) {
    ASSERT_EQ(load(saved), "Project loaded successfully!");
    std::vector<Slice> expected = snapshotOf(state).slices;
    ASSERT_TRUE(expected[1].reverse);
    for (Slice& s : expected) s.reverse = false;

    nlohmann::ordered_json json = nlohmann::ordered_json::parse(document);
    for (auto& slice : json["slices"]) slice.erase("reverse");
    const std::string older = json.dump(2);
    ASSERT_EQ(older.find("reverse"), std::string::npos);
    resetRecord();
    ASSERT_EQ(load(otherToolZip({{"audio.wav", wav}, {"project.json", bytesOf(older)}})),
              "Project loaded successfully!");
    EXPECT_EQ(snapshotOf(state).slices, expected);
    EXPECT_EQ(projectDocumentText(projectDocumentOf(state)).find("reverse"), std::string::npos);
}

// A cache of the right types that cannot belong to this sample is built anew.
TEST_F(ForeignArchive, AStoredCacheThatDoesNotFitTheSampleIsBuiltAnew) {
    using Json = nlohmann::ordered_json;
    const std::function<void(Json&)> misfits[] = {
        [](Json& c) { c["levels"]["zoom1"].erase(0); },                // a peak count no build gives
        [](Json& c) { c["levels"].erase("zoom16"); },                  // a level missing
        [](Json& c) { c["levels"]["zoom32"] = c["levels"]["zoom1"]; },  // an unknown level
        [](Json& c) { c["sampleRate"] = 44100; },                      // built at another rate
        [](Json& c) { c["duration"] = 0.5; },                          // for another length
        [](Json& c) { c["levels"]["zoom2"][0]["min"] = 0.5; },          // a minimum above zero
        [](Json& c) { c["levels"]["zoom4"][3]["rms"] = -1; },
    };
    for (std::size_t i = 0; i < std::size(misfits); ++i) {
        Json json = Json::parse(document);
        misfits[i](json["waveformCache"]);
        resetRecord();
        ASSERT_EQ(load(otherToolZip({{"audio.wav", wav}, {"project.json", bytesOf(json.dump())}})),
                  "Project loaded successfully!")
            << i;
        EXPECT_EQ(*state.waveformCache,
                  *generateWaveformCache(*state.audioBuffer, kWaveformPixelsPerLevel, kNoWindowWidth))
            << i;
    }
}

TEST(ProjectArchiveNames, AudioEntryTakesTheExtensionOfTheShownName) {
    EXPECT_EQ(audioEntryName("drums.mp3"), "audio.mp3");
    EXPECT_EQ(audioEntryName("my.song.flac"), "audio.flac");
    EXPECT_EQ(audioEntryName("averyveryve(...).wav"), "audio.wav");
    EXPECT_EQ(audioEntryName("recording"), "audio.recording");  // no ".": the whole name
    EXPECT_EQ(audioEntryName("ends."), "audio.");
    EXPECT_EQ(audioEntryName("odd.a/b\\c"), "audio.abc");  // never inside a folder
}

}  // namespace
}  // namespace norv::test
