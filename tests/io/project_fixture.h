#pragma once
// Projects saved and loaded through the program's own paths: an offline
// output context at the sample's rate (so the sample comes back frame for
// frame), scripted dialogs, a folder for the saved files, and a snapshot of
// every part of the record that a load may or may not change.
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <tuple>
#include <vector>

#include "audio/engine/audio_buffer.h"
#include "audio/engine/nodes/gain_node.h"
#include "audio/engine/offline_audio_context.h"
#include "audio/output_stage.h"
#include "audio/waveform_cache.h"
#include "io/project_files.h"
#include "model/state.h"
#include "support/scripted_dialogs.h"
#include "widgets/background_work.h"
#include "support/wait_until.h"
#include "zip_bytes_fixture.h"

namespace norv::test {

// Everything of the record a project load touches or must leave alone, by
// value, and by identity where identity matters (aliases, the sample).
struct RecordSnapshot {
    using Slot = std::tuple<int, double, double, bool, std::optional<double>>;
    using SceneValues = std::tuple<const void*, PatternMap, const void*, FlagMap, const void*, FlagMap, int, double>;

    const void* audioBuffer;
    std::string sampleName;
    const void* waveformCache;
    std::vector<const void*> sliceIdentities;
    std::vector<Slice> slices;
    std::vector<SceneValues> scenes;
    int currentScene;
    const void *pattern, *mute, *solo;
    int stepCount;
    double bpm, swingAmount;
    Effects effects;
    std::vector<Slot> tempoSlots;
    double masterVolume;
    // Run-time state a load leaves alone.
    std::optional<int> selectedSlice;
    const void* editingSlice;
    std::size_t voices;
    double zoom;
    MidiMode midiMode;
    bool sequencerPlaying, multiTempoPlaying;
    std::string micDeviceId;
    float wetSend, drySend;

    bool operator==(const RecordSnapshot&) const = default;
};

inline RecordSnapshot snapshotOf(const State& s) {
    RecordSnapshot r{};
    r.audioBuffer = s.audioBuffer.get();
    r.sampleName = s.sampleName;
    r.waveformCache = s.waveformCache.get();
    for (const SliceRef& slice : s.slices) {
        r.sliceIdentities.push_back(slice.get());
        r.slices.push_back(*slice);
    }
    for (const Scene& scene : s.scenes)
        r.scenes.emplace_back(scene.pattern.get(), *scene.pattern, scene.mute.get(), *scene.mute, scene.solo.get(),
                              *scene.solo, scene.stepCount, scene.bpm);
    r.currentScene = s.currentScene;
    r.pattern = currentPattern(s).get();
    r.mute = currentMute(s).get();
    r.solo = currentSolo(s).get();
    r.stepCount = currentSceneOf(s).stepCount;
    r.bpm = currentSceneOf(s).bpm;
    r.swingAmount = s.swingAmount;
    r.effects = s.effects;
    for (const MultiTempoSlot& slot : s.multiTempoSlices)
        r.tempoSlots.emplace_back(slot.sliceIdx, slot.bpm, slot.volume, slot.isPlaying, slot.nextNoteTime);
    r.masterVolume = s.masterVolume;
    r.selectedSlice = s.selectedSlice;
    r.editingSlice = s.selectedSliceForEditing.get();
    r.voices = s.playingSources.size();
    r.zoom = s.zoom;
    r.midiMode = s.midiMode;
    r.sequencerPlaying = s.isSequencerPlaying;
    r.multiTempoPlaying = s.multiTempoPlaying;
    r.micDeviceId = s.micDeviceId;
    r.wetSend = outputStage().reverbWetGainNode->gain().value();
    r.drySend = outputStage().reverbDryGainNode->gain().value();
    return r;
}

inline SliceRef makeSlice(double start, double end) {
    auto slice = std::make_shared<Slice>();
    slice->start = start;
    slice->end = end;
    return slice;
}

// A project with a value of every kind away from its start value.
inline void fillProject() {
    state.slices = {makeSlice(0, 0.05), makeSlice(0.05, 0.125), makeSlice(0.2, 0.1)};  // the last one reversed
    Slice& s = *state.slices[1];
    s.pitch = std::pow(2.0, 7.0 / 12.0);
    s.volume = 0.35;
    s.pan = -0.7;
    s.enabled = false;
    s.mode = SliceMode::Loop;
    s.fadeIn = 0;
    s.fadeOut = 200;
    s.reverse = true;
    state.slices[2]->expanded = true;
    currentSceneOf(state).bpm = 97;
    state.scenes[0].bpm = 97;
    state.swingAmount = 33;
    // Rows beyond the slice count and all 32 steps.
    PatternMap pattern;
    for (int step = 0; step < 32; ++step)
        pattern[0][step] = step % 3 == 0 ? StepState::Trigger : step % 3 == 1 ? StepState::Flame : StepState::Empty;
    pattern[7][31] = StepState::Trigger;
    pattern[40] = {};
    currentPattern(state) = std::make_shared<PatternMap>(pattern);
    state.effects.compressor = {4.5, 60, false};
    state.effects.overdrive = {35, 80, true};
    state.effects.decimator = {6, 45, false};
    state.effects.reverb = {ReverbMode::Long, 12.5, true};
    state.effects.bypass = false;
    state.multiTempoSlices = {{0, 90, 55, true, 2.0}, {1, 120, 100, false, std::nullopt}, {5, 300, 0, true, 0.5}};
}

// The archive as a Norv that knew only the first format would have written
// it: the mono sample and the document up to its multi-tempo slots.
inline ByteBuffer firstFormatArchive(const ByteBuffer& archive) {
    const RawZip zip = rawZip(archive);
    const std::string audio = zip.entries.at(0).name;
    std::string document = storedEntryText(archive, "project.json");
    const std::size_t rest = document.find(",\n  \"currentScene\"");
    EXPECT_NE(rest, std::string::npos) << document;
    document = document.substr(0, rest) + "\n}";
    return otherToolZip({{audio, storedEntry(archive, audio)}, {"project.json", bytesOf(document)}}, ZIP_CM_STORE);
}

class ProjectTest : public ::testing::Test {
protected:
    static constexpr double kRate = 16000;
    // The width a new cache is built for when the program has no window.
    static constexpr double kNoWindowWidth = 1280;

    void SetUp() override {
        resetRecord();
        ASSERT_TRUE(dir.isValid());
        installOutputContext(std::make_shared<engine::OfflineAudioContext>(2, 1024, kRate), state.effects);
    }
    void TearDown() override { resetRecord(); }

    static void resetRecord() {
        state = State{};
        slicePrevValues.clear();
    }

    // A sample whose every value tells its channel and frame apart; values
    // reach both signs and full scale.
    static std::shared_ptr<engine::AudioBuffer> makeSample(std::size_t frames, std::size_t channels = 1,
                                                           double rate = kRate) {
        auto sample = engine::AudioBuffer::create(channels, frames, rate);
        for (std::size_t c = 0; c < channels; ++c)
            for (std::size_t i = 0; i < frames; ++i)
                sample->getChannelData(c)[i] =
                    static_cast<float>(std::sin(0.01 * static_cast<double>(i) * static_cast<double>(c + 1)) *
                                       (c == 0 ? 1.0 : 0.5));
        return sample;
    }

    // Makes `sample` the current sample, shown as `shownName`, with its cache.
    static void useSample(std::shared_ptr<engine::AudioBuffer> sample, const std::string& shownName) {
        state.waveformCache = generateWaveformCache(*sample, kWaveformPixelsPerLevel, kNoWindowWidth);
        state.audioBuffer = std::move(sample);
        state.sampleName = shownName;
    }

    // Saves through the save dialog into the folder; the file's bytes.
    ByteBuffer save(const QString& fileName = "saved.zip") {
        const QString path = dir.filePath(fileName);
        dialogs->savePaths.push_back(path);
        const std::size_t requests = dialogs->saveRequests.size();
        saveProject();
        // The file is written off the window's thread after the dialog answers.
        EXPECT_TRUE(waitUntil([&] { return dialogs->saveRequests.size() > requests && !anyWorkRunning(); }))
            << "no save dialog";
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        return ByteBuffer(bytes.begin(), bytes.end());
    }

    // Loads an archive and waits for the notice that ends the load.
    QString load(ByteBuffer archive) {
        const std::size_t notices = dialogs->notices.size();
        loadProjectFromBlob(std::move(archive));
        if (!waitUntil([&] { return dialogs->notices.size() > notices; }, std::chrono::seconds(20)))
            return "(no notice)";
        return dialogs->notices.back();
    }

    ScopedScriptedDialogs dialogs;
    QTemporaryDir dir;
};

}  // namespace norv::test
