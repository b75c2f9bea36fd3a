// The archive holds the whole project: the eight scenes with their flags,
// step counts and tempos, the current scene, the master volume and every
// channel of the sample, where a reader of the first format still finds the
// mono sample and the document it knows. A part of the rest that cannot be
// read never costs the project. (Archives without the rest: project_archive_test.)
#include <gtest/gtest.h>

#include <cmath>

#include "audio/engine/decoding/decoder.h"
#include "audio/effects/slice_effects.h"
#include "io/project_archive_format.h"
#include "io/project_document.h"
#include "io/slice_export.h"
#include "io/wav_encoder.h"
#include "project_fixture.h"
#include "sequencer/scenes/pattern_editing.h"
#include "sequencer/scenes/scenes.h"
#include "zip_bytes_fixture.h"
#include "support/slice_through_effects.h"

namespace norv::test {
namespace {

constexpr double kLsb = 1.0 / 32768;

// A scene by value, the way the user sees it.
struct SceneValues {
    PatternMap pattern;
    FlagMap mute, solo;
    int stepCount;
    double bpm;
    bool operator==(const SceneValues&) const = default;
};

std::vector<SceneValues> scenesOf(const State& s) {
    std::vector<SceneValues> scenes;
    for (const Scene& scene : s.scenes) scenes.push_back({*scene.pattern, *scene.mute, *scene.solo, scene.stepCount, scene.bpm});
    return scenes;
}

// The scenes made current, each with rows, flags, a step count and a tempo of
// its own; `empty` is left without a step, so the chain passes it over.
void fillScenes(int current, int empty) {
    for (int i = 0; i < kSceneCount; ++i) {
        Scene& scene = state.scenes[static_cast<std::size_t>(i)];
        scene.pattern = std::make_shared<PatternMap>();
        if (i != empty)
            *scene.pattern = {{i % 3, {{i, StepState::Trigger}, {31 - i, StepState::Flame}}}, {50 + i, {{0, StepState::Empty}}}};
        scene.mute = std::make_shared<FlagMap>(FlagMap{{i % 3, true}, {7, false}});
        scene.solo = std::make_shared<FlagMap>(i % 2 ? FlagMap{{1, true}} : FlagMap{});
        scene.stepCount = kStepCounts[static_cast<std::size_t>(i) % std::size(kStepCounts)];
        scene.bpm = 60 + 29 * i;
    }
    state.currentScene = current;
}

class WholeProjectArchive : public ProjectTest {
protected:
    // Channel c of the sample a project was saved with, as a decoder reads its 16 bits back.
    static void expectChannelsNear(const engine::AudioBuffer& loaded, const engine::AudioBuffer& saved) {
        ASSERT_EQ(loaded.numberOfChannels(), saved.numberOfChannels());
        ASSERT_EQ(loaded.length(), saved.length());
        for (std::size_t c = 0; c < saved.numberOfChannels(); ++c)
            for (std::size_t i = 0; i < saved.length(); ++i)
                ASSERT_NEAR(loaded.getChannelData(c)[i], saved.getChannelData(c)[i], 2 * kLsb) << c << " " << i;
    }
};

TEST_F(WholeProjectArchive, EveryPartOfTheProjectComesBackAndSavesTheSameAgain) {
    const struct {
        const char* name;
        int currentScene;
        int emptyScene;
        std::size_t channels;
        double masterVolume;
        int positionBefore, positionAfter;  // of the running sequencer
    } cases[] = {
        {"stereo, scene 4 current", 3, 6, 2, 0.333, 30, 0},  // 20 steps
        {"mono, scene 1 current", 0, 0, 1, 0, 5, 5},         // 8 steps
        {"three channels, scene 8 current", 7, 2, 3, 1, 8, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        resetRecord();
        useSample(makeSample(3000, c.channels), "take.flac");
        fillProject();
        fillScenes(c.currentScene, c.emptyScene);
        state.masterVolume = c.masterVolume;
        const std::vector<SceneValues> scenes = scenesOf(state);
        const std::vector<int> chain = filledScenes(state);
        const std::shared_ptr<engine::AudioBuffer> sample = state.audioBuffer;
        const ByteBuffer first = save("first.zip");

        // The first entry is the mono file of channel 0; the others follow the document.
        std::vector<std::string> names;
        for (const RawZipEntry& e : rawZip(first).entries) names.push_back(e.name);
        std::vector<std::string> expected{"audio.flac", "project.json"};
        if (c.channels > 1) expected.push_back("audio-channels.wav");
        EXPECT_EQ(names, expected);
        EXPECT_EQ(storedEntry(first, "audio.flac"),
                  encodeWavFile(std::span<const float>(sample->getChannelData(0), sample->length()), 16000));

        resetRecord();
        useSample(makeSample(500), "other.wav");
        state.masterVolume = 0.5;
        state.isSequencerPlaying = true;
        state.sequencerPosition = c.positionBefore;
        ASSERT_EQ(load(first), "Project loaded successfully!");
        EXPECT_EQ(state.sequencerPosition, c.positionAfter);
        EXPECT_TRUE(state.isSequencerPlaying);

        EXPECT_EQ(scenesOf(state), scenes);
        EXPECT_EQ(state.currentScene, c.currentScene);
        const Scene& current = state.scenes[static_cast<std::size_t>(c.currentScene)];
        EXPECT_EQ(currentPattern(state), current.pattern);  // the grid edits the scene itself
        EXPECT_EQ(currentMute(state), current.mute);
        EXPECT_EQ(currentSolo(state), current.solo);
        EXPECT_EQ(currentSceneOf(state).stepCount, current.stepCount);
        EXPECT_EQ(currentSceneOf(state).bpm, current.bpm);
        EXPECT_EQ(filledScenes(state), chain);  // the scene chain plays what it played
        EXPECT_EQ(state.masterVolume, c.masterVolume);
        expectChannelsNear(*state.audioBuffer, *sample);

        const ByteBuffer second = save("second.zip");
        EXPECT_EQ(storedEntryText(second, "project.json"), storedEntryText(first, "project.json"));
        if (c.channels > 1) {
            // Read back and written again, the other channels lose nothing more.
            const ByteBuffer a = storedEntry(first, "audio-channels.wav");
            const auto decoded = engine::decodeAudio(a.data(), a.size(), kRate);
            EXPECT_EQ(decoded->numberOfChannels(), c.channels - 1);
            const ByteBuffer b = storedEntry(second, "audio-channels.wav");
            ASSERT_EQ(a.size(), b.size());
            for (std::size_t i = 44; i < a.size(); i += 2) {
                const int va = static_cast<std::int16_t>(a[i] | a[i + 1] << 8);
                const int vb = static_cast<std::int16_t>(b[i] | b[i + 1] << 8);
                ASSERT_LE(std::abs(va - vb), 1) << i;
            }
        }
    }
}

// The other channels, as the archive holds them: one interleaved 16-bit file
// at the sample's rate, its frames as channel 1 and 2 of the sample are.
TEST_F(WholeProjectArchive, TheOtherChannelsAreOneInterleavedWavFile) {
    auto sample = engine::AudioBuffer::create(3, 2, kRate);
    const float values[3][2] = {{0.5f, -1}, {1, -0.5f}, {0.25f, 2}};
    for (std::size_t c = 0; c < 3; ++c)
        for (std::size_t i = 0; i < 2; ++i) sample->getChannelData(c)[i] = values[c][i];
    useSample(sample, "x.wav");
    const ByteBuffer wav = storedEntry(save(), "audio-channels.wav");
    // 16000 Hz, two channels: byte rate 64000, block align 4; then 7FFF 1FFF C000 7FFF.
    const ByteBuffer expected{'R', 'I', 'F', 'F', 44, 0,    0,    0,    'W',  'A',  'V',  'E',  'f',  'm',  't',  ' ',
                              16,  0,   0,   0,   1,  0,    2,    0,    0x80, 0x3E, 0,    0,    0x00, 0xFA, 0,    0,
                              4,   0,   16,  0,   'd', 'a', 't',  'a',  8,    0,    0,    0,    0xFF, 0x7F, 0xFF, 0x1F,
                              0x00, 0xC0, 0xFF, 0x7F};
    EXPECT_EQ(wav, expected);
}

// A part of the rest that cannot be read is left out, with a line in the
// diagnostic log, and the project loads as it would without it.
TEST_F(WholeProjectArchive, APartOfTheRestThatCannotBeReadIsLeftOutAndTheProjectLoads) {
    useSample(makeSample(4000, 2), "a.wav");
    fillProject();
    fillScenes(1, 4);
    state.masterVolume = 0.25;
    const ByteBuffer good = save();
    const std::string document = storedEntryText(good, "project.json");
    const ByteBuffer audio = storedEntry(good, "audio.wav");
    const ByteBuffer channels = storedEntry(good, "audio-channels.wav");
    const ByteBuffer shortChannel = encodeWavFile(std::vector<float>(10, 0.5f), 16000);
    std::string brokenScenes = document;
    brokenScenes.replace(brokenScenes.find("\"stepCount\": 8"), 14, "\"stepCount\": \"8\"");

    const struct {
        const char* name;
        std::string document;
        ByteBuffer channels;
        std::size_t channelsLoaded;
        bool scenesLoaded;
        const char* logged;
    } cases[] = {
        {"channels that are no audio", document, bytesOf("no audio at all"), 1, true,
         "Load warning: \"audio-channels.wav\" cannot be read: "},
        {"channels of another length", document, shortChannel, 1, true,
         "Load warning: \"audio-channels.wav\" holds 10 frames where the sample has 4000; the sample keeps one channel"},
        {"a step count that is text", brokenScenes, channels, 2, false,
         "Load warning: scenes[0].stepCount must be a number; scenes left out"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        resetRecord();
        useSample(makeSample(3000), "old.wav");
        (*state.scenes[4].pattern)[0][0] = StepState::Trigger;
        const std::vector<SceneValues> scenesBefore = scenesOf(state);
        const ByteBuffer archive = otherToolZip(
            {{"audio.wav", audio}, {"project.json", bytesOf(c.document)}, {"audio-channels.wav", c.channels}});

        ::testing::internal::CaptureStderr();
        const QString notice = load(archive);
        const std::string logged = ::testing::internal::GetCapturedStderr();
        ASSERT_EQ(notice, "Project loaded successfully!");
        EXPECT_NE(logged.find(c.logged), std::string::npos) << logged;
        EXPECT_EQ(state.audioBuffer->numberOfChannels(), c.channelsLoaded);
        EXPECT_EQ(state.audioBuffer->length(), 4000u);
        EXPECT_EQ(state.slices.size(), 3u);
        EXPECT_EQ(state.masterVolume, 0.25);  // the rest that could be read
        EXPECT_EQ(state.currentScene, 1);
        const std::vector<SceneValues> scenesAfter = scenesOf(state);
        const SceneValues stored{{}, {{1, true}, {7, false}}, {}, 24, 176};
        EXPECT_EQ(scenesAfter[4], c.scenesLoaded ? stored : scenesBefore[4]);
    }
}

// Only channel 0 is ever cut into slices: what a slice plays and what its
// export writes are the same with the other channels loaded or not.
TEST_F(WholeProjectArchive, TheOtherChannelsChangeNothingASlicePlaysOrExports) {
    useSample(makeSample(4000, 2), "a.wav");
    fillProject();
    state.effects.bypass = false;
    const ByteBuffer stereo = save();
    const ByteBuffer mono = firstFormatArchive(stereo);

    auto slicePlayedAndExported = [&](const ByteBuffer& archive, std::size_t channels) {
        resetRecord();
        EXPECT_EQ(load(archive), "Project loaded successfully!");
        EXPECT_EQ(state.audioBuffer->numberOfChannels(), channels);
        invalidateSliceEffectsCache();
        const auto played = norv::test::recordSliceThroughEffects(1);
        EXPECT_NE(played, nullptr);
        EXPECT_EQ(played->numberOfChannels(), 1u);
        const std::vector<float> frames(played->getChannelData(0), played->getChannelData(0) + played->length());
        return std::make_pair(frames, SliceExportSource::ofRecord(state)->file(1).bytes);
    };
    const auto fromStereo = slicePlayedAndExported(stereo, 2);
    const auto fromMono = slicePlayedAndExported(mono, 1);
    EXPECT_FALSE(fromStereo.first.empty());
    EXPECT_EQ(fromStereo.first, fromMono.first);
    EXPECT_EQ(fromStereo.second, fromMono.second);
}

}  // namespace
}  // namespace norv::test
