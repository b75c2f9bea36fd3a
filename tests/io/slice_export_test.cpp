/*
 * Checks how slices are turned into WAV files, from the choice of name and frames to the bytes on
 * disk. Two tests call the naming and sampling functions directly; the others set up the global
 * state, queue answers for the save or folder dialog, run an export and read the written file
 * back. The answers must be queued before the export asks for them, and a file may be read only
 * after the background work has ended. Expected sample values include the export's constant factor
 * of 0.8.
 */
#include "io/slice_export.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "app/window_fixture.h"
#include "audio/engine/audio_buffer.h"
#include "audio/effects/effect_chain.h"
#include "io/wav_encoder.h"
#include "support/scripted_dialogs.h"
#include "support/wait_until.h"

using namespace norv;
using norv::test::ScopedScriptedDialogs;
using norv::test::waitForBackgroundWork;

namespace {

// Skips a 44-byte header and takes the rest as 16-bit samples. The bytes are copied unswapped,
// which fits WAV's little-endian data on a little-endian host. A file of exactly 44 bytes gives an
// empty vector.
std::vector<std::int16_t> pcmOf(const QString& path) {
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
    const QByteArray bytes = f.readAll();
    EXPECT_GE(bytes.size(), 44);
    std::vector<std::int16_t> samples(static_cast<std::size_t>((bytes.size() - 44) / 2));
    if (!samples.empty()) std::memcpy(samples.data(), bytes.constData() + 44, samples.size() * 2);
    return samples;
}

SliceRef slice(double start, double end) {
    auto s = std::make_shared<Slice>();
    s->start = start;
    s->end = end;
    return s;
}

// A started window whose sample panel shows `shownName`, with a sample of
// the given channel-0 values at 1000 Hz.
class SliceExport : public norv::test::WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        ASSERT_TRUE(dir.isValid());
        start();
    }
    // The state is global, so slices, effects and sample would otherwise carry over into the next
    // test.
    void TearDown() override {
        state = State{};
        WindowTest::TearDown();
    }

    // At 1000 Hz one frame lasts 1 ms, so a slice from 0 to 0.004 covers frames 0 to 3. A second
    // channel is filled with a constant 0.25 so that it can be told apart if it ever gets into the
    // output.
    void loadSample(std::vector<float> values, const QString& shownName = "kick.wav", std::size_t channels = 1) {
        auto sample = engine::AudioBuffer::create(channels, values.size(), 1000);
        std::copy(values.begin(), values.end(), sample->getChannelData(0));
        if (channels > 1) std::fill_n(sample->getChannelData(1), values.size(), 0.25f);
        state.audioBuffer = sample;
        state.sampleName = shownName.toStdString();
    }

    QString path(const QString& name) const { return dir.filePath(name); }

    QTemporaryDir dir;
};

}  // namespace

TEST(SliceExportName, BaseIsTheShownNameUpToItsFirstDot) {
    // The index goes into the name as it is, counted from 0. A shortened name is cut at the first
    // dot of its ellipsis, which leaves the open bracket, and an empty name leaves just the
    // suffix.
    const std::tuple<const char*, int, const char*> cases[] = {
        {"kick.wav", 0, "kick_slice_0.wav"},
        {"kick.wav", 12, "kick_slice_12.wav"},
        {"my.song.mp3", 0, "my_slice_0.wav"},
        {"averyveryve(...).wav", 1, "averyveryve(_slice_1.wav"},
        {"no extension", 3, "no extension_slice_3.wav"},
        {"", 0, "_slice_0.wav"},
    };
    for (const auto& [shown, idx, expected] : cases) EXPECT_EQ(sliceExportName(shown, idx), expected) << shown;
}

// The channel 0 values are 1, -1 and fractions that are powers of two, exact as floats, so their
// products with 0.8 equal the literals and can be compared without a tolerance. Channel 1 holds
// 0.9 and would show up as 0.72.
TEST(SliceExportSamples, FloorCeilRangeOfChannelZeroTimesPointEight) {
    auto sample = engine::AudioBuffer::create(2, 4, 1000);
    const float values[] = {1.0f, -1.0f, 0.5f, 0.25f};
    std::copy(std::begin(values), std::end(values), sample->getChannelData(0));
    std::fill_n(sample->getChannelData(1), 4, 0.9f);

    // floor(0.0015 * 1000) = 1, ceil(0.0031 * 1000) = 4
    EXPECT_EQ(sliceExportSamples(*sample, 0.0015, 0.0031), (std::vector<double>{-0.8, 0.4, 0.2}));
    // Positions past the sample's end read as 0.
    EXPECT_EQ(sliceExportSamples(*sample, 0.003, 0.0055), (std::vector<double>{0.2, 0, 0}));
    // An end before the start: one frame when floor(start * r) < end * r, else none.
    EXPECT_EQ(sliceExportSamples(*sample, 0.0025, 0.0021), (std::vector<double>{0.4}));
    // floor(0.003 * 1000) = 3 is not below 2, so no frame is taken.
    EXPECT_TRUE(sliceExportSamples(*sample, 0.003, 0.002).empty());
    // Reversed: the same frames, the last first.
    EXPECT_EQ(sliceExportSamples(*sample, 0.0015, 0.0031, true), (std::vector<double>{0.2, 0.4, -0.8}));
    // The zeros read past the end belong to the range and are reversed with it, so they come
    // first.
    EXPECT_EQ(sliceExportSamples(*sample, 0.003, 0.0055, true), (std::vector<double>{0, 0, 0.2}));
}

TEST_F(SliceExport, BypassWritesPointEightOfEachSampleUnderTheSliceName) {
    ScopedScriptedDialogs dialogs;
    loadSample({1.0f, -1.0f, 0.5f, 0.0f, 1.0f}, "my.song.mp3");
    // The second slice is the one exported: ceil(0.004 * 1000) = 4 frames, which leaves out the
    // sample's fifth. The first slice differs in length, so taking the wrong index would show.
    state.slices = {slice(0, 0.001), slice(0, 0.004)};
    state.effects.bypass = true;
    state.effects.decimator.bits = 2;  // would be heard without the bypass
    state.effects.decimator.mix = 100;
    dialogs->savePaths.push_back(path("out.wav"));

    exportSlice(1);
    ASSERT_TRUE(waitForBackgroundWork());

    ASSERT_EQ(dialogs->saveRequests.size(), 1u);
    EXPECT_EQ(dialogs->saveRequests[0].suggestedName, "my_slice_1.wav");
    EXPECT_EQ(dialogs->saveRequests[0].filters, std::vector<FileFilter>{wavAudioFilter});
    // 0.8 * 32767 = 26213.6 and -0.8 * 32768 = -26214.4, truncated.
    EXPECT_EQ(pcmOf(path("out.wav")), (std::vector<std::int16_t>{26213, -26214, 13106, 0}));
}

// The expected values come from the same effect chain, so this test covers what the export passes
// to it, namely the scaled samples, the current settings and the sample's rate, and not the
// arithmetic of the effects.
TEST_F(SliceExport, EffectsAsTheRackStandsAreApplied) {
    ScopedScriptedDialogs dialogs;
    loadSample({0.9f, -0.3f, 0.6f, 0.1f});
    state.slices = {slice(0, 0.004)};
    state.effects.decimator = {3, 100, true};
    state.effects.overdrive = {60, 50, true};
    dialogs->savePaths.push_back(path("fx.wav"));

    exportSlice(0);
    ASSERT_TRUE(waitForBackgroundWork());

    // The factors are floats widened to double, as the sample's own values are; 0.9 written as a
    // double would be a slightly different number.
    std::vector<double> expected = applyEffects({0.9f * 0.8, -0.3f * 0.8, 0.6f * 0.8, 0.1f * 0.8}, state.effects, state.audioBuffer->sampleRate());
    std::vector<std::int16_t> pcm;
    for (double x : expected) pcm.push_back(pcm16FromSample(x));
    EXPECT_EQ(pcmOf(path("fx.wav")), pcm);
    EXPECT_NE(pcm[0], pcm16FromSample(0.9f * 0.8));  // the chain changed something
}

// The echoes of the reverb follow the reversed material, in the file of one
// slice and in the folder of all of them.
TEST_F(SliceExport, AReversedSliceIsWrittenLastFrameFirstBeforeTheEffects) {
    ScopedScriptedDialogs dialogs;
    std::vector<float> values;
    for (int i = 0; i < 80; ++i) values.push_back(static_cast<float>(i) / 100);
    loadSample(values, "ramp.wav");
    // Two slices over the same frames, only the first reversed, so the second serves as the
    // comparison at the end.
    state.slices = {slice(0.01, 0.07), slice(0.01, 0.07)};
    state.slices[0]->reverse = true;
    state.effects.reverb = {ReverbMode::Short, 40, true};  // echoes 25 frames apart at 1000 Hz
    dialogs->savePaths.push_back(path("one.wav"));
    dialogs->folderPaths.push_back(dir.path());

    exportSlice(0);
    ASSERT_TRUE(waitForBackgroundWork());
    exportAllSlices();
    ASSERT_TRUE(waitForBackgroundWork());

    std::vector<double> reversed;
    // floor(0.01 * 1000) = 10 and ceil(0.07 * 1000) = 70, so the slice holds frames 10 to 69, here
    // taken from the last down.
    for (int i = 69; i >= 10; --i) reversed.push_back(values[i] * 0.8);
    std::vector<std::int16_t> expected;
    for (double x : applyEffects(reversed, state.effects, state.audioBuffer->sampleRate())) expected.push_back(pcm16FromSample(x));
    EXPECT_EQ(pcmOf(path("one.wav")), expected);
    EXPECT_EQ(pcmOf(path("ramp_slice_0.wav")), expected);
    // If the export reversed after the effects, the first slice's file would be exactly this one
    // backwards, with its echoes running ahead of the sound.
    std::vector<std::int16_t> forwards = pcmOf(path("ramp_slice_1.wav"));
    std::reverse(forwards.begin(), forwards.end());
    EXPECT_NE(forwards, expected);  // the echoes tell the order apart
}

TEST_F(SliceExport, EmptySliceStereoSampleAndNothingWithoutASampleOrSlice) {
    ScopedScriptedDialogs dialogs;
    loadSample({0.5f, 0.5f}, "pad.wav", 2);
    // The first slice starts at frame 2 and ends at 1, so it holds no frames but still gets a
    // file, made up of the header alone.
    state.slices = {slice(0.002, 0.001), slice(0, 0.002)};
    dialogs->savePaths = {path("empty.wav"), path("stereo.wav")};

    exportSlice(0);
    exportSlice(1);
    exportSlice(2);  // no slice there
    ASSERT_TRUE(waitForBackgroundWork());

    EXPECT_EQ(QFile(path("empty.wav")).size(), 44);
    EXPECT_EQ(pcmOf(path("stereo.wav")), (std::vector<std::int16_t>{13106, 13106}));  // channel 0 only
    // Three exports but two requests: an index without a slice does not even open the dialog.
    ASSERT_EQ(dialogs->saveRequests.size(), 2u);
    EXPECT_EQ(dialogs->saveRequests[0].suggestedName, "pad_slice_0.wav");

    state.audioBuffer = nullptr;
    // This slice still exists; without a sample the export stays silent, with neither a dialog nor
    // a notice.
    exportSlice(1);
    EXPECT_EQ(dialogs->saveRequests.size(), 2u);
    EXPECT_TRUE(dialogs->notices.empty());
}

TEST_F(SliceExport, ExportAllAsksForAFolderOnceAndWritesEverySliceThere) {
    ScopedScriptedDialogs dialogs;
    loadSample(std::vector<float>(3000, 0.5f));
    // The last two slices overlap between 2 s and 2.5 s, and each file still gets its full length:
    // 1.5 s gives 1500 frames and 1 s gives 1000.
    state.slices = {slice(0, 1), slice(1, 2.5), slice(2, 3)};
    dialogs->folderPaths = {dir.path()};

    exportAllSlices();
    ASSERT_TRUE(waitForBackgroundWork());
    EXPECT_EQ(dialogs->folderRequests, std::vector<QString>{kExportFolderTitle});
    EXPECT_TRUE(dialogs->saveRequests.empty());
    EXPECT_TRUE(dialogs->notices.empty());
    EXPECT_EQ(pcmOf(path("kick_slice_0.wav")).size(), 1000u);
    EXPECT_EQ(pcmOf(path("kick_slice_1.wav")).size(), 1500u);
    EXPECT_EQ(pcmOf(path("kick_slice_2.wav")).size(), 1000u);
}

TEST_F(SliceExport, ExportAllWritesNothingWhenTheFolderIsCancelledAndStopsAtAFailure) {
    ScopedScriptedDialogs dialogs;
    loadSample(std::vector<float>(3000, 0.5f));
    state.slices = {slice(0, 1), slice(1, 2)};
    // One answer for each call below, in order: nullopt stands for a cancelled dialog, the second
    // names a folder that was never created.
    dialogs->folderPaths = {std::nullopt, path("no_such_folder")};

    exportAllSlices();
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());
    EXPECT_TRUE(dialogs->notices.empty());

    exportAllSlices();  // a folder that does not exist: one notice, not one per slice
    ASSERT_TRUE(waitForBackgroundWork());
    // Two slices were due, so a single notice shows that the export gave up after the first failed
    // write.
    ASSERT_EQ(dialogs->notices.size(), 1u);
    EXPECT_TRUE(dialogs->notices[0].startsWith("Erro ao guardar o ficheiro: "));
}

// Both missing parts lead to the same notice: first a sample without slices, then a slice without
// a sample. Exporting a single slice without a sample, by contrast, says nothing.
TEST_F(SliceExport, ExportAllWithoutSlicesOrSampleSaysSo) {
    ScopedScriptedDialogs dialogs;
    loadSample({0.5f});
    exportAllSlices();
    state.slices = {slice(0, 0.001)};
    state.audioBuffer = nullptr;
    exportAllSlices();
    // Lets a notice that was posted to the event loop arrive before the list is compared.
    QCoreApplication::processEvents();
    EXPECT_EQ(dialogs->notices, (std::vector<QString>{"No slices to export", "No slices to export"}));
    EXPECT_TRUE(dialogs->saveRequests.empty());
}
