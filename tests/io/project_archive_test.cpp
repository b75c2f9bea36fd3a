// Saving a project and loading it back through the program's own paths: the
// archive's layout, a round trip of every kind of value, what a load keeps,
// announces and sets, and the dialogs.
#include <QDateTime>
#include <QDir>

#include <gtest/gtest.h>

#include <cmath>
#include <ctime>
#include <functional>
#include <limits>

#include "audio/engine/decoding/decoder.h"
#include "editor/sample_import.h"
#include "editor/slice_editing.h"
#include "effects/rack_logic.h"
#include "io/file_filters.h"
#include "io/project_archive_file.h"
#include "io/project_archive_format.h"
#include "io/project_document.h"
#include "io/project_files.h"
#include "io/sample_requests.h"
#include "io/wav_encoder.h"
#include "model/changes.h"
#include "model/history.h"
#include "project_fixture.h"
#include "zip_bytes_fixture.h"

namespace norv::test {
namespace {

// One step of a 16-bit sample as read back over 32768, about 0.00003.
constexpr double kLsb = 1.0 / 32768;

// The samples are copied out because the decoded buffer is released on return. The data must
// decode, as the result is used unchecked.
std::vector<float> decodedChannel0(const ByteBuffer& wav, double rate) {
    auto buffer = engine::decodeAudio(wav.data(), wav.size(), rate);
    const float* data = buffer->getChannelData(0);
    return std::vector<float>(data, data + buffer->length());
}

class ProjectArchive : public ProjectTest {};

// The expected WAV entries are encoded here from the sample in memory and compared byte for byte,
// so a change of order, scaling or header in either channel shows up.
TEST_F(ProjectArchive, SavedArchiveHoldsTheWavOfChannel0ThenTheDocumentThenTheOtherChannelsAllStored) {
    useSample(makeSample(4000, 2), "drums.mp3");
    fillProject();
    // Clock readings on both sides of the save bound the times it writes: milliseconds for the
    // suggested name, seconds for the entries' modification times.
    const std::time_t before = std::time(nullptr);
    const qint64 msBefore = QDateTime::currentMSecsSinceEpoch();
    const ByteBuffer archive = save();
    const qint64 msAfter = QDateTime::currentMSecsSinceEpoch();

    ASSERT_EQ(dialogs->saveRequests.size(), 1u);
    const QString suggested = dialogs->saveRequests[0].suggestedName;
    ASSERT_TRUE(suggested.startsWith("slicer_project_") && suggested.endsWith(".zip")) << suggested.toStdString();
    // The prefix has 15 characters and ".zip" has 4, so 19 are not digits:
    // "slicer_project_1735689600000.zip" has 32, which leaves 13. Text that is no number converts
    // to 0 and fails the lower bound.
    const qint64 stamp = suggested.mid(15, suggested.size() - 19).toLongLong();
    EXPECT_GE(stamp, msBefore);
    EXPECT_LE(stamp, msAfter);
    EXPECT_EQ(dialogs->saveRequests[0].filters, std::vector<FileFilter>{projectFilter});
    EXPECT_EQ(projectFilter, (FileFilter{"Norv Project", {"zip"}}));
    EXPECT_TRUE(dialogs->notices.empty());

    const RawZip zip = rawZip(archive);
    ASSERT_EQ(zip.entries.size(), 3u);
    // The entry takes its extension from the sample's name, drums.mp3, although the data in it is
    // WAV.
    EXPECT_EQ(zip.entries[0].name, "audio.mp3");
    EXPECT_EQ(zip.entries[1].name, "project.json");
    EXPECT_EQ(zip.entries[2].name, "audio-channels.wav");
    EXPECT_EQ(zip.commentLength, 0);
    for (const RawZipEntry& e : zip.entries) {
        // Method 0 means stored, so the bytes in the file are the entry's own and can be compared
        // without inflating.
        EXPECT_EQ(e.method, 0) << e.name;
        EXPECT_EQ(e.commentLength, 0) << e.name;
        const std::time_t modified = dosTimeToTime(e.dosDate, e.dosTime);
        EXPECT_GE(modified, before - 2) << e.name;  // DOS times count in 2 s
        EXPECT_LE(modified, std::time(nullptr) + 1) << e.name;
    }
    // WAV data whatever the extension says: channel 0, whole and unscaled.
    const engine::AudioBuffer& sample = *state.audioBuffer;
    EXPECT_EQ(storedEntry(archive, "audio.mp3"),
              encodeWavFile(std::span<const float>(sample.getChannelData(0), sample.length()), 16000));
    // Saving must leave the project itself unchanged, since the expected text is made from the
    // state after the save.
    EXPECT_EQ(storedEntryText(archive, "project.json"), projectDocumentText(projectDocumentOf(state)));
    EXPECT_EQ(storedEntry(archive, "audio-channels.wav"),
              encodeWavFile(std::span<const float>(sample.getChannelData(1), sample.length()), 16000));
}

TEST_F(ProjectArchive, RoundTripRestoresEveryValueAndSavesTheSameDocumentAgain) {
    useSample(makeSample(4000, 2), "averyveryve(...).wav");  // a shortened name is stored as shown
    fillProject();
    // Copies of the slices themselves, not of the references to them, so that nothing done to the
    // shared slices later can alter what is expected.
    const std::vector<Slice> savedSlices = [] {
        std::vector<Slice> slices;
        for (const SliceRef& s : state.slices) slices.push_back(*s);
        return slices;
    }();
    const PatternMap savedPattern = *currentPattern(state);
    const Effects savedEffects = state.effects;
    const WaveformCache savedCache = *state.waveformCache;
    const ByteBuffer first = save("first.zip");

    // The load starts from an emptied record, so a value that the archive failed to carry cannot
    // pass by being left over from fillProject().
    resetRecord();
    ASSERT_EQ(load(first), "Project loaded successfully!");

    EXPECT_EQ(state.sampleName, "averyveryve(...).wav");
    ASSERT_NE(state.audioBuffer, nullptr);
    EXPECT_EQ(state.audioBuffer->numberOfChannels(), 2u);  // both channels of a stereo sample come back
    ASSERT_EQ(state.audioBuffer->length(), 4000u);
    const auto stereo = makeSample(4000, 2);
    const float* original = stereo->getChannelData(0);
    // 16-bit steps, truncated toward zero; positive values scaled by 32767
    // and read back over 32768.
    for (std::size_t i = 0; i < 4000; ++i)
        ASSERT_NEAR(state.audioBuffer->getChannelData(0)[i], original[i], 2 * kLsb) << i;
    ASSERT_EQ(state.slices.size(), savedSlices.size());
    for (std::size_t i = 0; i < savedSlices.size(); ++i) {
        Slice expected = savedSlices[i];
        expected.expanded = std::nullopt;  // not stored: the list shows the slice expanded
        EXPECT_EQ(*state.slices[i], expected) << i;
    }
    // Seven semitones up is 2^(7/12), about 1.498. The comparison is exact: the number must
    // survive being written as text and read back without losing a bit.
    EXPECT_EQ(state.slices[1]->pitch, std::pow(2.0, 7.0 / 12.0));
    EXPECT_EQ(*currentPattern(state), savedPattern);
    // Compares the pointers, not the contents: an equal copy would pass the line above, but edits
    // to it would no longer reach the scene.
    EXPECT_EQ(currentPattern(state), state.scenes[0].pattern);  // the alias is the scene's own map
    EXPECT_EQ(currentSceneOf(state).bpm, 97);
    EXPECT_EQ(state.scenes[0].bpm, 97);
    EXPECT_EQ(state.swingAmount, 33);
    EXPECT_EQ(state.effects, savedEffects);
    EXPECT_EQ(*state.waveformCache, savedCache);  // the stored cache, not a new one
    ASSERT_EQ(state.multiTempoSlices.size(), 3u);
    EXPECT_EQ(state.multiTempoSlices[0].sliceIdx, 0);
    EXPECT_EQ(state.multiTempoSlices[0].bpm, 90);
    EXPECT_EQ(state.multiTempoSlices[0].volume, 55);
    EXPECT_TRUE(state.multiTempoSlices[0].isPlaying);
    // The slot comes back marked as playing but with no time for its next note.
    EXPECT_FALSE(state.multiTempoSlices[0].nextNoteTime);
    EXPECT_EQ(state.multiTempoSlices[2].sliceIdx, 5);
    EXPECT_EQ(state.multiTempoSlices[2].bpm, 300);

    const ByteBuffer second = save("second.zip");
    // The document must be stable under a round trip, so the two texts are compared exactly. The
    // audio cannot be, and is compared within a tolerance below.
    EXPECT_EQ(storedEntryText(second, "project.json"), storedEntryText(first, "project.json"));
    const std::vector<float> a = decodedChannel0(storedEntry(first, "audio.wav"), kRate);
    const std::vector<float> b = decodedChannel0(storedEntry(second, "audio.wav"), kRate);
    ASSERT_EQ(a.size(), b.size());
    // The writer scales positive values by 32767 and the decoder reads them
    // back over 32768, so a value above zero may lose one step per round trip.
    for (std::size_t i = 0; i < a.size(); ++i) ASSERT_NEAR(a[i], b[i], kLsb * 1.01) << i;
}

// The sample's own tempo and the stretch switch come back as saved; an
// archive without them (as every archive written before they existed) leaves
// the loaded project with no tempo of the sample's own and the switch off,
// whatever the project before held, and saves back without them.
TEST_F(ProjectArchive, TheSampleTempoAndTheStretchSwitchRoundTripAndAreNoneWhenAbsent) {
    useSample(makeSample(4000), "a.wav");
    fillProject();
    // Saved before the two values are set, so this archive has neither of them.
    const ByteBuffer without = save("without.zip");
    state.sourceBpm = 96.5;
    state.stretchToTempo = true;
    const ByteBuffer with = save("with.zip");

    resetRecord();
    ASSERT_EQ(load(with), "Project loaded successfully!");
    EXPECT_EQ(state.sourceBpm, 96.5);
    EXPECT_TRUE(state.stretchToTempo);
    EXPECT_EQ(storedEntryText(save("again.zip"), "project.json"), storedEntryText(with, "project.json"));

    // No reset comes before this load, on purpose: the record still holds 96.5 and the switch on,
    // and the load itself has to clear them.
    ASSERT_EQ(load(without), "Project loaded successfully!");
    EXPECT_EQ(state.sourceBpm, std::nullopt);
    EXPECT_FALSE(state.stretchToTempo);
    const std::string text = storedEntryText(save("back.zip"), "project.json");
    EXPECT_EQ(text, storedEntryText(without, "project.json"));
    // The members must be left out altogether; one written as null or false would be found here.
    EXPECT_EQ(text.find("sourceBpm"), std::string::npos);
    EXPECT_EQ(text.find("stretchToTempo"), std::string::npos);
}

// A slice cut at the very end of the sample and its end edge dragged off the
// surface: its 0.01 s are taken from before the end, and the project reopens.
TEST_F(ProjectArchive, ASliceMadeAtTheSampleEndReopens) {
    useSample(makeSample(16000), "end.wav");  // 1 s
    const SliceRef made = insertSliceAt(state, 0.998);
    // The drag is set up by hand: the slice's index, a reference to it and the edge held, which is
    // what dragEdgeTo() and endEdgeDrag() work from.
    state.draggingSlice = 0;
    state.dragSliceRef = made;
    state.dragMode = SliceEdge::End;
    dragEdgeTo(state, 5000, 1000, 10000);
    endEdgeDrag(state);
    // The end stops at the sample's length, 1 s, and the start moves back from 0.998 to 1 - 0.01 =
    // 0.99 to keep the slice 0.01 s long. The start is compared with a tolerance for rounding.
    EXPECT_EQ(made->end, 1);
    EXPECT_DOUBLE_EQ(made->start, 0.99);

    const ByteBuffer archive = save();
    resetRecord();
    ASSERT_EQ(load(archive), "Project loaded successfully!");
    // Uses at(), so a load that dropped the slice fails the test with an exception instead of
    // reading past the end.
    EXPECT_EQ(state.slices.at(0)->end, 1);
}

// An archive as the first format writes it (the mono sample and the
// document up to the multi-tempo slots) loads as it always did.
TEST_F(ProjectArchive, LoadKeepsWhatTheArchiveDoesNotHoldAndPlaybackGoesOn) {
    useSample(makeSample(4000, 2), "a.wav");
    fillProject();
    state.masterVolume = 0.9;
    const ByteBuffer archive = firstFormatArchive(save());
    // Makes sure the archive really has the older layout; with the third entry still in it, the
    // mono check at the end would mean nothing.
    ASSERT_EQ(rawZip(archive).entries.size(), 2u);

    resetRecord();
    // From here a different project is set up, with values unlike the saved ones wherever the load
    // is expected to leave them alone.
    useSample(makeSample(3000), "old.wav");
    (*state.scenes[3].pattern)[1][2] = StepState::Flame;
    state.scenes[3].bpm = 150;
    state.currentScene = 2;
    // The step count is set both in the scene list and through currentSceneOf(), and both are read
    // back after the load, so the two must stay in agreement.
    state.scenes[2].stepCount = 24;
    currentSceneOf(state).stepCount = 24;
    (*currentMute(state))[1] = true;
    (*currentSolo(state))[0] = true;
    state.masterVolume = 0.4;
    state.zoom = 2.5;
    state.midiMode = MidiMode::Sampler;
    state.micDeviceId = "mic-2";
    state.selectedSlice = 1;
    // Held in a local reference as well, so the slice lives on through the load and its address,
    // compared below, cannot be reused by another.
    const SliceRef editing = makeSlice(0, 0.1);
    state.selectedSliceForEditing = editing;
    // Only the flags are set and no playback is started; a null entry stands for a sounding voice,
    // since just the number of voices is checked.
    state.isSequencerPlaying = true;
    state.multiTempoPlaying = true;
    state.playingSources[VoiceKey{0}] = nullptr;
    const RecordSnapshot before = snapshotOf(state);

    ASSERT_EQ(load(archive), "Project loaded successfully!");
    const RecordSnapshot after = snapshotOf(state);
    for (std::size_t i = 0; i < 8; ++i) {
        // Scene 2 is the current one, and the load writes the archive's pattern and tempo into it.
        // It is checked on its own below: tempo 97 from the archive, step count 24 as before.
        if (i == 2) continue;
        EXPECT_EQ(after.scenes[i], before.scenes[i]) << "scene " << i;
    }
    EXPECT_EQ(after.currentScene, 2);
    EXPECT_EQ(currentPattern(state), state.scenes[2].pattern);
    EXPECT_EQ(after.mute, before.mute);
    EXPECT_EQ(after.solo, before.solo);
    EXPECT_TRUE(flagAt(*currentMute(state), 1));
    EXPECT_EQ(currentSceneOf(state).stepCount, 24);
    EXPECT_EQ(state.scenes[2].stepCount, 24);
    EXPECT_EQ(state.scenes[2].bpm, 97);
    EXPECT_EQ(after.masterVolume, 0.4);
    EXPECT_EQ(after.zoom, 2.5);
    EXPECT_EQ(after.midiMode, MidiMode::Sampler);
    EXPECT_EQ(after.micDeviceId, "mic-2");
    EXPECT_EQ(after.selectedSlice, 1);
    EXPECT_EQ(after.editingSlice, editing.get());
    EXPECT_TRUE(after.sequencerPlaying);
    EXPECT_TRUE(after.multiTempoPlaying);
    EXPECT_EQ(after.voices, 1u);
    EXPECT_EQ(state.audioBuffer->numberOfChannels(), 1u);  // a stereo sample comes back as its first channel
}

TEST_F(ProjectArchive, LoadAnnouncesWhatChangedAndSetsTheReverbSendAsTheBypassWould) {
    useSample(makeSample(4000), "a.wav");
    state.effects.reverb.mix = 25;
    const ByteBuffer archive = save();

    resetRecord();
    // Brings the gain nodes into line with the reset record, so they do not still hold what an
    // earlier mix left in them.
    updateReverbMix(state.effects);
    std::vector<Change> announced;
    const Subscription subscription =
        subscribe({Change::SampleReplaced, Change::SlicesReplaced, Change::Pattern, Change::Scene, Change::Effects,
                   Change::MasterVolume},
                  [&](Change c) { announced.push_back(c); });
    ASSERT_EQ(load(archive), "Project loaded successfully!");
    EXPECT_EQ(state.effects.reverb.mix, 25);
    EXPECT_EQ(knobControlValue(state.effects, KnobId::ReverbMix), 50);  // a stored 25 shows as 50
    // A mix of 25 gives a wet gain of 25 / 100 = 0.25 and a dry gain of 1 - 0.25 = 0.75, although
    // the knob shows twice the stored number.
    EXPECT_FLOAT_EQ(outputStage().reverbWetGainNode->gain().value(), 0.25f);
    EXPECT_FLOAT_EQ(outputStage().reverbDryGainNode->gain().value(), 0.75f);
    // Only the presence of each change is required, not its order or how often it comes.
    // SlicesReplaced is subscribed to but not demanded.
    for (Change c : {Change::SampleReplaced, Change::Pattern, Change::Scene, Change::Effects, Change::MasterVolume})
        EXPECT_NE(std::find(announced.begin(), announced.end(), c), announced.end()) << static_cast<int>(c);

    // Under the bypass the send is silent.
    state.effects = Effects{};
    state.effects.bypass = true;
    state.effects.reverb.mix = 40;
    const ByteBuffer bypassed = save("bypassed.zip");
    state.effects = Effects{};
    updateReverbMix(state.effects);
    ASSERT_EQ(load(bypassed), "Project loaded successfully!");
    // The stored mix of 40 would give 0.4 without the bypass, so the load must apply the bypass as
    // well as the mix.
    EXPECT_EQ(outputStage().reverbWetGainNode->gain().value(), 0.0f);
}

TEST_F(ProjectArchive, ASampleHoldingNaNAndInfinitySavesToAnArchiveThatLoads) {
    auto sample = makeSample(4000);
    sample->getChannelData(0)[10] = std::numeric_limits<float>::quiet_NaN();
    sample->getChannelData(0)[3000] = std::numeric_limits<float>::infinity();
    useSample(sample, "broken.wav");
    const ByteBuffer archive = save();
    resetRecord();
    ASSERT_EQ(load(archive), "Project loaded successfully!");
    // NaN is written as silence. Infinity is written as the highest 16-bit value, which reads back
    // as 32767 / 32768, exactly one step below 1.
    EXPECT_EQ(state.audioBuffer->getChannelData(0)[10], 0.0f);
    EXPECT_NEAR(state.audioBuffer->getChannelData(0)[3000], 1.0f, kLsb);
}

TEST_F(ProjectArchive, TheFileWrittenIsTheArchiveAndACancelWritesNothing) {
    useSample(makeSample(40000), "a.wav");
    fillProject();
    const ProjectDocument document = projectDocumentOf(state);
    const QString path = dir.filePath("direct.zip");
    WorkProgress progress;
    // The same time is given here and to buildProjectArchive() below. With the current time
    // instead, the entries' time fields could differ and the bytes would not match.
    ASSERT_TRUE(writeProjectArchiveFile(path, document, *state.audioBuffer, 1735689600, progress).written);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    EXPECT_EQ(ByteBuffer(bytes.begin(), bytes.end()), buildProjectArchive(document, *state.audioBuffer, 1735689600));
    EXPECT_EQ(progress.fraction(), 1.0);

    WorkProgress cancelled;
    // Requested before the writing starts, so the outcome does not depend on how fast the file is
    // written.
    cancelled.requestCancel();
    const WriteOutcome outcome =
        writeProjectArchiveFile(dir.filePath("cancelled.zip"), document, *state.audioBuffer, 0, cancelled);
    EXPECT_FALSE(outcome.written);
    // A cancel is told apart from a failure by its empty error: not written, and nothing to
    // report.
    EXPECT_TRUE(outcome.error.isEmpty());
    // Hidden files are listed too, so a temporary file left behind by the cancelled write would be
    // found.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), (QStringList{"direct.zip"}));
}

TEST_F(ProjectArchive, SaveWithoutASampleAsksForOne) {
    saveProject();
    // The notice takes the place of the save dialog, which must not be opened at all.
    EXPECT_EQ(dialogs->notices, std::vector<QString>{"Load an audio file first"});
    EXPECT_TRUE(dialogs->saveRequests.empty());
}

TEST_F(ProjectArchive, SaveTakesTheProjectAsItStoodAtTheClick) {
    useSample(makeSample(4000), "a.wav");
    currentSceneOf(state).bpm = 100;
    // The answer to the save dialog is queued before the click, since the dialog is asked for
    // while the test is waiting further down.
    dialogs->savePaths.push_back(dir.filePath("p.zip"));
    saveProject();
    currentSceneOf(state).bpm = 200;  // changed while the archive is built
    ASSERT_TRUE(waitUntil([&] { return !dialogs->saveRequests.empty(); }));
    // The dialog having been asked does not mean the file is there; it is read only once the
    // background work has ended.
    ASSERT_TRUE(waitForBackgroundWork());
    QFile file(dir.filePath("p.zip"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // 100 is the tempo at the click. A document taken later, when the archive is built, would say
    // 200.
    EXPECT_EQ(parseProjectDocument(storedEntryText(ByteBuffer(bytes.begin(), bytes.end()), "project.json")).bpm, 100);
}

TEST_F(ProjectArchive, LoadProjectAsksForAnArchiveWithTheProjectFilter) {
    useSample(makeSample(4000), "a.wav");
    const ByteBuffer archive = save();
    resetRecord();

    dialogs->openPaths.push_back(std::nullopt);  // cancelled: nothing at all
    loadProject();
    // Lets events run for a while, so that a notice or a load wrongly started by the cancelled
    // dialog has time to show.
    pumpEvents(std::chrono::milliseconds(50));
    EXPECT_TRUE(dialogs->notices.empty());
    EXPECT_EQ(state.audioBuffer, nullptr);

    dialogs->openPaths.push_back(dir.filePath("saved.zip"));
    loadProject();
    ASSERT_TRUE(waitUntil([&] { return !dialogs->notices.empty(); }));
    EXPECT_EQ(dialogs->notices.back(), "Project loaded successfully!");
    // The cancelled request counts as well, so the second one is at index 1.
    ASSERT_EQ(dialogs->openRequests.size(), 2u);
    EXPECT_EQ(dialogs->openRequests[1], std::vector<FileFilter>{projectFilter});
    EXPECT_EQ(state.sampleName, "a.wav");
}

TEST_F(ProjectArchive, LoadRunsOffTheUiThreadAndOnlyTheNewestRequestTakesEffect) {
    useSample(makeSample(4000), "first.wav");
    const ByteBuffer first = save("first.zip");
    useSample(makeSample(2000), "second.wav");
    const ByteBuffer second = save("second.zip");
    resetRecord();

    // Both loads are asked for before any event is processed, so the first cannot have taken
    // effect when the second supersedes it.
    loadProjectFromBlob(first);
    loadProjectFromBlob(second);
    EXPECT_EQ(state.audioBuffer, nullptr);  // nothing changes before the work is done
    EXPECT_TRUE(dialogs->notices.empty());
    ASSERT_TRUE(waitUntil([&] { return !dialogs->notices.empty(); }));
    // Waits on after the first notice: a superseded load that still reported its end would add a
    // second one, and could replace the sample.
    pumpEvents(std::chrono::milliseconds(300));
    EXPECT_EQ(dialogs->notices, std::vector<QString>{"Project loaded successfully!"});
    EXPECT_EQ(state.sampleName, "second.wav");
    EXPECT_EQ(state.audioBuffer->length(), 2000u);
}

// A project load and an import in flight together: the one asked for last
// replaces the sample, whichever ends first.
TEST_F(ProjectArchive, TheNewestOfALoadAndAnImportWinsInEitherOrder) {
    // In each case the older request gets the minute of audio and the newer one the 2000 samples,
    // so the older is likely to end last. A rule of "last to finish wins" would then leave the
    // wrong sample.
    constexpr std::size_t kLong = static_cast<std::size_t>(kRate) * 60;
    constexpr std::size_t kShort = 2000;
    useSample(makeSample(kLong), "long.wav");
    const ByteBuffer longProject = save("long.zip");
    useSample(makeSample(kShort), "short.wav");
    const ByteBuffer shortProject = save("short.zip");
    const ByteBuffer longWav = encodeWavFile(std::vector<float>(kLong, 0.1f), static_cast<std::uint32_t>(kRate));
    const ByteBuffer shortWav = encodeWavFile(std::vector<float>(kShort, 0.1f), static_cast<std::uint32_t>(kRate));
    const struct {
        bool loadFirst;
        const ByteBuffer* project;
        const ByteBuffer* wav;
        std::string expectedName;
        std::size_t expectedLength;
    } cases[] = {{true, &longProject, &shortWav, "imported.wav", kShort},
                 {false, &shortProject, &longWav, "short.wav", kShort}};
    for (const auto& c : cases) {
        resetRecord();
        dialogs->notices.clear();
        // Empty until the import reports, which keeps "no answer yet" apart from the false that a
        // superseded import reports.
        std::optional<bool> imported;
        const auto import = [&] { loadAudioFromArrayBuffer(*c.wav, "imported.wav", 1280, [&](bool ok) { imported = ok; }); };
        // Exactly one of the two conditions holds in each case, so the import is started once,
        // either before or after the load.
        if (!c.loadFirst) import();
        loadProjectFromBlob(*c.project);
        if (c.loadFirst) import();
        // Waits for the import's report and for all work to end, so that the superseded request
        // has also run its course before the sample is checked.
        ASSERT_TRUE(waitUntil([&] { return imported && !anyWorkRunning(); }, std::chrono::seconds(30)));
        pumpEvents(std::chrono::milliseconds(100));
        ASSERT_NE(state.audioBuffer, nullptr);
        EXPECT_EQ(state.sampleName, c.expectedName) << "load first: " << c.loadFirst;
        EXPECT_EQ(state.audioBuffer->length(), c.expectedLength) << "load first: " << c.loadFirst;
        EXPECT_EQ(*imported, c.loadFirst) << "only the newest import takes effect";
        // Neither an import nor a superseded load gives a notice, so one is expected only where
        // the load was the newer request.
        EXPECT_EQ(dialogs->notices, c.loadFirst ? std::vector<QString>{} : std::vector<QString>{"Project loaded successfully!"});
    }
}

// A load or an import is a request for the sample from the moment its file
// is chosen: one asked for while that file is still being read is newer,
// and wins, in either order.
TEST_F(ProjectArchive, ARequestMadeWhileAnotherReadsItsFileIsTheNewer) {
    useSample(makeSample(4000), "saved.wav");
    const ByteBuffer project = save("saved.zip");
    QFile wavFile(dir.filePath("imported.wav"));
    const ByteBuffer wav = encodeWavFile(std::vector<float>(2000, 0.1f), static_cast<std::uint32_t>(kRate));
    ASSERT_TRUE(wavFile.open(QIODevice::WriteOnly));
    wavFile.write(reinterpret_cast<const char*>(wav.data()), static_cast<qint64>(wav.size()));
    wavFile.close();
    // In each case the first request goes through a dialog and has to read its file, while the
    // second is handed bytes already in memory and so could easily overtake it.
    const struct {
        const char* name;
        std::function<void()> throughTheDialog;
        std::function<void()> meanwhile;
        std::string expectedName;
    } cases[] = {
        {"a load, then an import", [&] { dialogs->openPaths.push_back(dir.filePath("saved.zip")); loadProject(); },
         [&] { loadAudioFromArrayBuffer(wav, "imported.wav", 1280); }, "imported.wav"},
        {"an import, then a load", [&] { dialogs->openPaths.push_back(wavFile.fileName()); importAudioFile(1280); },
         [&] { loadProjectFromBlob(project); }, "saved.wav"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        resetRecord();
        markProjectSaved();
        dialogs->notices.clear();
        c.throughTheDialog();  // its file is read off the window's thread from here on
        // Called with no event processing in between, so the first request's result cannot have
        // been applied yet.
        c.meanwhile();
        // The record was reset, so a sample being there shows that a request has taken effect; the
        // idle check then covers the other one.
        ASSERT_TRUE(waitUntil([&] { return state.audioBuffer && !anyWorkRunning(); }, std::chrono::seconds(20)));
        pumpEvents(std::chrono::milliseconds(100));
        EXPECT_EQ(state.sampleName, c.expectedName);
    }
}

// A newer request for the sample stops the load it supersedes at its next
// piece, rather than letting it read on for nothing: the import's sample is
// kept, and the load read far less than its archive.
TEST_F(ProjectArchive, ANewerImportStopsTheLoadItSupersedes) {
    // An hour of audio keeps the load busy long enough for the import to arrive while it is still
    // reading.
    useSample(makeSample(static_cast<std::size_t>(kRate) * 3600), "hour.wav");
    const ByteBuffer hour = save("hour.zip");
    resetRecord();
    // The work is started here rather than left to the load, so that the test can follow its
    // progress. It also has to claim the sample request itself before it is handed over.
    auto load = startBusyWork({WorkKind::ProjectLoad, "Loading project", true});
    claimSampleRequest(load);
    // Taken before the work is moved into the load, which leaves `load` empty. The shared handle
    // can still be read after the work has ended.
    const std::shared_ptr<WorkProgress> progress = load->progressHandle();
    loadProjectFromBlob(hour, std::move(load));
    // The import must wait until some of the archive has been read; otherwise it might supersede a
    // load that had not begun, which would prove nothing about stopping one midway. No fraction
    // yet counts as 0.
    ASSERT_TRUE(waitUntil([&] { return progress->fraction().value_or(0) > 0; })) << "the load tells no progress";

    std::optional<bool> imported;
    loadAudioFromArrayBuffer(encodeWavFile(std::vector<float>(2000, 0.1f), static_cast<std::uint32_t>(kRate)),
                             "imported.wav", 1280, [&](bool ok) { imported = ok; });
    ASSERT_TRUE(waitUntil([&] { return imported && !anyWorkRunning(); }, std::chrono::seconds(60)));
    pumpEvents(std::chrono::milliseconds(100));
    EXPECT_TRUE(*imported);
    EXPECT_EQ(state.sampleName, "imported.wav");
    ASSERT_NE(state.audioBuffer, nullptr);
    EXPECT_EQ(state.audioBuffer->length(), 2000u);
    // The message is only built when the check fails, so front() is never called on an empty list.
    EXPECT_TRUE(dialogs->notices.empty()) << dialogs->notices.front().toStdString();
    // The fraction stays where the load stopped, so less than half shows that it gave up early. A
    // missing fraction counts as 1 and fails the check.
    EXPECT_LT(progress->fraction().value_or(1), 0.5) << "the load read on";
}

}  // namespace
}  // namespace norv::test
