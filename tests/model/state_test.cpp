/*
 * Checks the State record: its start values, its fixed names and colours, its scenes, and the two
 * ways it refers to a slice. Steps, mutes, solos and tempo slots are keyed by position, so they
 * outlive edits of the slice list and apply to whichever slice stands there next. The selected and
 * dragged slices are held by shared pointer instead, so they follow one record through sorting and
 * match nothing once it has left the list. The tests work on local State values, while
 * slicePrevValues lives outside them and has to be cleared by the test that fills it.
 */
#include "model/state.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

using namespace norv;

namespace {

// Each call allocates a record of its own, so two slices with equal bounds still differ by
// pointer. The identity tests depend on that.
SliceRef makeSlice(double start, double end) {
    auto slice = std::make_shared<Slice>();
    slice->start = start;
    slice->end = end;
    return slice;
}

MultiTempoSlot slotFor(int sliceIdx, double bpm = 120) {
    MultiTempoSlot slot;
    slot.sliceIdx = sliceIdx;
    slot.bpm = bpm;
    return slot;
}

// Three slices with a step on its own row each: row p has step p set.
State threeSlicesWithSteps() {
    State s;
    for (int p = 0; p < 3; ++p) {
        // The bounds are 0 to 0.5, 1 to 1.5 and 2 to 2.5, so the list is already in order of
        // start.
        s.slices.push_back(makeSlice(p, p + 0.5));
        (*currentPattern(s))[p][p] = StepState::Trigger;
    }
    (*currentMute(s))[2] = true;
    // Only the last slot departs from 120 BPM, so a slot that moved or was made anew at position 2
    // would show.
    s.multiTempoSlices = {slotFor(0), slotFor(1), slotFor(2, 90)};
    return s;
}

}  // namespace

TEST(StateRecord, StartValues) {
    const State s;
    EXPECT_FALSE(s.audioBuffer);
    EXPECT_EQ(s.sampleName, "");
    EXPECT_EQ(s.masterVolume, 0.7);
    EXPECT_FALSE(s.waveformCache);
    EXPECT_FALSE(s.fullAudioSource);
    EXPECT_TRUE(s.slices.empty());
    EXPECT_FALSE(s.selectedSlice.has_value());
    EXPECT_FALSE(s.selectedSliceForEditing);
    EXPECT_TRUE(s.playingSources.empty());
    EXPECT_TRUE(s.pressedKeys.empty());
    EXPECT_EQ(s.zoom, 1);
    EXPECT_FALSE(s.draggingSlice.has_value());
    EXPECT_FALSE(s.dragMode.has_value());
    EXPECT_FALSE(s.dragSliceRef);
    EXPECT_FALSE(s._lastDragRetrigger.has_value());
    EXPECT_EQ(s.midiMode, MidiMode::Trigger);
    EXPECT_EQ(s.currentScene, 0);
    EXPECT_FALSE(s.pendingScene.has_value());
    EXPECT_EQ(currentSceneOf(s).stepCount, 16);
    EXPECT_EQ(currentSceneOf(s).bpm, 120);
    EXPECT_EQ(s.swingAmount, 0);
    EXPECT_FALSE(s.isSequencerPlaying);
    EXPECT_EQ(s.sequencerPosition, 0);
    EXPECT_TRUE(s.scenePlaybackQueue.empty());
    EXPECT_EQ(s.scenePlaybackIndex, 0);
    EXPECT_FALSE(s.isRecording);
    EXPECT_EQ(s.micDeviceId, "");
    EXPECT_FALSE(s.multiTempoPlaying);
    EXPECT_TRUE(s.multiTempoSlices.empty());
    EXPECT_FALSE(s.mtRecording);
    EXPECT_EQ(s.mtRecLength, 0);

    const Effects& e = s.effects;
    EXPECT_EQ(e.compressor.ratio, 1);
    EXPECT_EQ(e.overdrive.drive, 0);
    EXPECT_EQ(e.decimator.bits, 16);
    EXPECT_EQ(e.reverb.mode, ReverbMode::Short);
    // All four effects start switched on but with a mix of 0, and the bypass is a separate flag
    // that starts off.
    for (double mix : {e.compressor.mix, e.overdrive.mix, e.decimator.mix, e.reverb.mix}) EXPECT_EQ(mix, 0);
    for (bool on : {e.compressor.enabled, e.overdrive.enabled, e.decimator.enabled, e.reverb.enabled}) EXPECT_TRUE(on);
    EXPECT_FALSE(e.bypass);
}

TEST(StateRecord, ModesAndStatesKeepTheirNames) {
    EXPECT_STREQ(sliceModeName(SliceMode::Shot), "shot");
    EXPECT_STREQ(sliceModeName(SliceMode::Loop), "loop");
    EXPECT_STREQ(reverbModeName(ReverbMode::Short), "short");
    EXPECT_STREQ(reverbModeName(ReverbMode::Long), "long");
    EXPECT_STREQ(midiModeName(MidiMode::Trigger), "trigger");
    EXPECT_STREQ(midiModeName(MidiMode::Sampler), "sampler");
    // The lookup returns an optional, and an empty one never equals a plain value, so an
    // unrecognised name fails here too.
    for (SliceMode m : {SliceMode::Shot, SliceMode::Loop}) EXPECT_EQ(sliceModeFromName(sliceModeName(m)), m);
    for (ReverbMode m : {ReverbMode::Short, ReverbMode::Long}) EXPECT_EQ(reverbModeFromName(reverbModeName(m)), m);
    for (StepState m : {StepState::Empty, StepState::Trigger, StepState::Flame})
        EXPECT_EQ(stepStateFromName(stepStateName(m)), m);
    // Names match exactly: a capital letter, a missing last letter or an empty string gives no
    // value rather than a default.
    for (const char* unknown : {"", "Shot", "cathedral", "flam"}) {
        EXPECT_FALSE(sliceModeFromName(unknown)) << unknown;
        EXPECT_FALSE(reverbModeFromName(unknown)) << unknown;
        EXPECT_FALSE(stepStateFromName(unknown)) << unknown;
    }
    EXPECT_EQ(waveformLevelName(4), "zoom4");
}

TEST(StateRecord, ConstantKeysNotesAndColours) {
    // The order counts, because vectors compare entry by entry. The last three keys are written as
    // escapes, so the encoding of this source file cannot alter them.
    EXPECT_EQ(State::keyBindings,
              (std::vector<std::string>{"A", "W", "S", "E", "D", "F", "T", "G", "Y", "H", "U", "J", "K", "O", "L",
                                        "P", "\u00C7", "\u00C1", "\u00AA"}));
    EXPECT_EQ(State::noteOffset, 60);
    EXPECT_EQ(sliceColor(0), "#ff006e");
    EXPECT_EQ(sliceColor(1), "#00f5ff");
    EXPECT_EQ(sliceColor(6), "#06ffa5");
    // Positions 7 and 8 both take the colour of position 0. A plain cycle of seven would fail on
    // 8, since 8 % 7 is 1 and would give #00f5ff.
    EXPECT_EQ(sliceColor(7), sliceColor(0));
    EXPECT_EQ(sliceColor(8), sliceColor(0));
    EXPECT_EQ(sliceColor(18), "#ffbe0b");
}

TEST(StateRecord, EightEmptyScenesEachWithMapsOfTheirOwn) {
    const State s;
    ASSERT_EQ(s.scenes.size(), 8u);
    // Untyped pointers let pattern maps and flag maps, which are different types, share one set of
    // addresses.
    std::set<const void*> maps;
    for (const Scene& scene : s.scenes) {
        EXPECT_TRUE(scene.pattern->empty());
        EXPECT_TRUE(scene.mute->empty());
        EXPECT_TRUE(scene.solo->empty());
        EXPECT_EQ(scene.stepCount, 16);
        EXPECT_EQ(scene.bpm, 120);
        maps.insert({scene.pattern.get(), scene.mute.get(), scene.solo.get()});
    }
    // 8 scenes with 3 maps each make 24 distinct addresses. Two scenes sharing a map, as a copied
    // scene would, lower the count.
    EXPECT_EQ(maps.size(), 24u);
    // The current maps are the first scene's own, with no copies beside them.
    EXPECT_EQ(currentPattern(s), s.scenes[0].pattern);
    EXPECT_EQ(currentMute(s), s.scenes[0].mute);
    EXPECT_EQ(currentSolo(s), s.scenes[0].solo);
}

TEST(StateRecord, SliceCreationValues) {
    const Slice slice;
    EXPECT_EQ(slice.pitch, 1);
    EXPECT_EQ(slice.volume, 1);
    EXPECT_EQ(slice.pan, 0);
    EXPECT_TRUE(slice.enabled);
    EXPECT_EQ(slice.mode, SliceMode::Shot);
    EXPECT_EQ(slice.fadeIn, 1);
    EXPECT_EQ(slice.fadeOut, 50);
    EXPECT_EQ(slice.expanded, false);

    const MultiTempoSlot slot;
    EXPECT_EQ(slot.bpm, 120);
    EXPECT_EQ(slot.volume, 100);
    EXPECT_FALSE(slot.isPlaying);
    EXPECT_FALSE(slot.nextNoteTime.has_value());
}

// A stored fade of 0 does not mean an abrupt edge: it reads as 1 ms in and 50 ms out, while the
// nonzero values tried here pass through unchanged.
TEST(StateRecord, ZeroFadesReadAsTheirDefaults) {
    Slice slice;
    slice.fadeIn = 0;
    slice.fadeOut = 0;
    EXPECT_EQ(slice.effectiveFadeInMs(), 1);
    EXPECT_EQ(slice.effectiveFadeOutMs(), 50);
    slice.fadeIn = 30;
    slice.fadeOut = 200;
    EXPECT_EQ(slice.effectiveFadeInMs(), 30);
    EXPECT_EQ(slice.effectiveFadeOutMs(), 200);
}

TEST(CurrentScene, EditingTheCurrentMapsEditsTheScene) {
    State s;
    (*currentPattern(s))[0][3] = StepState::Trigger;
    (*currentMute(s))[1] = true;
    (*currentSolo(s))[2] = true;
    // The reads go through the scene itself rather than currentPattern, so a write that had landed
    // in a separate copy would be noticed.
    EXPECT_EQ(stepAt(*s.scenes[0].pattern, 0, 3), StepState::Trigger);
    EXPECT_TRUE(flagAt(*s.scenes[0].mute, 1));
    EXPECT_TRUE(flagAt(*s.scenes[0].solo, 2));
    EXPECT_EQ(stepAt(*s.scenes[1].pattern, 0, 3), StepState::Empty);
    EXPECT_FALSE(flagAt(*s.scenes[1].mute, 1));
}

TEST(CurrentScene, AnotherSceneMadeCurrentIsReachedWholeWithNoCopies) {
    State s;
    s.scenes[5].stepCount = 24;
    s.scenes[5].bpm = 98;
    (*s.scenes[5].pattern)[1][0] = StepState::Flame;
    // Changing the index is the whole switch. The current-map functions look the scene up at each
    // call, so nothing has to be copied in or out.
    s.currentScene = 5;
    EXPECT_EQ(currentPattern(s), s.scenes[5].pattern);
    EXPECT_EQ(currentMute(s), s.scenes[5].mute);
    EXPECT_EQ(currentSolo(s), s.scenes[5].solo);
    EXPECT_EQ(stepAt(*currentPattern(s), 1, 0), StepState::Flame);
    EXPECT_EQ(currentSceneOf(s).stepCount, 24);
    EXPECT_EQ(currentSceneOf(s).bpm, 98);
    // One copy: the tempo set is the scene's own, and no other scene's.
    setTempo(s, 140);
    EXPECT_EQ(s.scenes[5].bpm, 140);
    EXPECT_EQ(s.scenes[0].bpm, 120);
}

TEST(CurrentScene, ReplacingThePatternReplacesTheCurrentScenesPattern) {
    State s;
    s.currentScene = 3;
    // currentPattern gives a reference to the scene's own pointer, so assigning to it swaps the
    // map inside scene 3. A pointer copied before this line would still lead to the old map.
    currentPattern(s) = std::make_shared<PatternMap>(PatternMap{{7, {{2, StepState::Trigger}}}});
    EXPECT_EQ(currentPattern(s), s.scenes[3].pattern);
    (*currentPattern(s))[0][0] = StepState::Flame;
    // The cell brought in with the new map and the one added afterwards are both found in the
    // scene.
    EXPECT_EQ(stepAt(*s.scenes[3].pattern, 7, 2), StepState::Trigger);
    EXPECT_EQ(stepAt(*s.scenes[3].pattern, 0, 0), StepState::Flame);
    EXPECT_TRUE(s.scenes[0].pattern->empty());
}

TEST(PositionKeyedMaps, MissingEntriesReadAsDefaults) {
    // Both maps are const, so reading a missing row or step cannot insert it, as operator[] would.
    const PatternMap pattern{{1, {{4, StepState::Flame}}}};
    EXPECT_EQ(stepAt(pattern, 0, 0), StepState::Empty);
    EXPECT_EQ(stepAt(pattern, 1, 3), StepState::Empty);
    EXPECT_EQ(stepAt(pattern, 1, 4), StepState::Flame);
    const FlagMap flags{{2, false}, {3, true}};
    EXPECT_FALSE(flagAt(flags, 0));
    // A flag stored as false and a flag never stored read alike.
    EXPECT_FALSE(flagAt(flags, 2));
    EXPECT_TRUE(flagAt(flags, 3));
}

TEST(PositionKeyedMaps, DeletingASliceHandsItsPositionToTheNextAndKeepsTheLastRow) {
    State s = threeSlicesWithSteps();
    const SliceRef formerThird = s.slices[2];
    // Erasing the entry is the whole deletion: no map is shifted to follow the slices that move
    // down.
    s.slices.erase(s.slices.begin() + 1);

    // The former third slice now stands at position 1 and plays row 1.
    EXPECT_EQ(sliceAt(s, 1), formerThird);
    EXPECT_EQ(stepAt(*currentPattern(s), 1, 1), StepState::Trigger);
    // The former third slice was muted, but the flag stayed at position 2, so the slice is heard
    // as unmuted at position 1.
    EXPECT_FALSE(flagAt(*currentMute(s), 1));
    // A position past the end of the list gives null instead of failing.
    EXPECT_EQ(sliceAt(s, 2), nullptr);

    // Row 2 stays stored and applies again when a third slice exists.
    s.slices.push_back(makeSlice(5, 6));
    EXPECT_EQ(stepAt(*currentPattern(s), 2, 2), StepState::Trigger);
    EXPECT_TRUE(flagAt(*currentMute(s), 2));
    EXPECT_EQ(s.multiTempoSlices[2].bpm, 90);
}

TEST(PositionKeyedMaps, EmptyingOrReplacingTheListClearsNoneOfThem) {
    State s = threeSlicesWithSteps();
    // This map is shared by the whole process, not part of the local State, hence the clear at the
    // end of the test.
    slicePrevValues[2] = {1.0, 1.5};
    s.slices.clear();
    s.slices = {makeSlice(0, 1), makeSlice(1, 2), makeSlice(2, 3)};
    for (int p = 0; p < 3; ++p) EXPECT_EQ(stepAt(*currentPattern(s), p, p), StepState::Trigger) << p;
    EXPECT_TRUE(flagAt(*s.scenes[0].mute, 2));
    EXPECT_EQ(s.multiTempoSlices.size(), 3u);
    EXPECT_EQ(slicePrevValues.at(2).end, 1.5);
    slicePrevValues.clear();
}

TEST(Identity, EditingSliceFollowsItsRecordThroughSorting) {
    State s;
    s.slices = {makeSlice(2, 3), makeSlice(0, 1)};
    s.selectedSliceForEditing = s.slices[0];
    s.dragSliceRef = s.slices[1];
    // The starts 2 and 0 change places, so the editing slice goes from position 0 to 1 and the
    // dragged one from 1 to 0.
    std::stable_sort(s.slices.begin(), s.slices.end(), [](const SliceRef& a, const SliceRef& b) { return a->start < b->start; });
    EXPECT_EQ(slicePosition(s, s.selectedSliceForEditing), 1);
    EXPECT_EQ(slicePosition(s, s.dragSliceRef), 0);
}

TEST(Identity, RemovedSliceMatchesNothingAndNeverANewSlice) {
    State s;
    s.slices = {makeSlice(0, 1), makeSlice(1, 2)};
    s.selectedSliceForEditing = s.slices[1];
    s.dragSliceRef = s.slices[0];

    // Delete the editing slice: it is still readable but matches no entry.
    s.slices.erase(s.slices.begin() + 1);
    EXPECT_FALSE(slicePosition(s, s.selectedSliceForEditing).has_value());
    // The shared pointer keeps the erased record alive, so its fields can still be read.
    EXPECT_EQ(s.selectedSliceForEditing->start, 1);

    // Clear, then make many new slices with the very same values: none matches.
    s.slices.clear();
    EXPECT_FALSE(slicePosition(s, s.dragSliceRef).has_value());
    // The new slices alternate between 0 to 1 and 1 to 2, the bounds of the two old ones. Because
    // the old records are still held, their memory cannot be reused, so a new slice can never have
    // the same address by chance.
    for (int i = 0; i < 1000; ++i) s.slices.push_back(makeSlice(i % 2, i % 2 + 1));
    EXPECT_FALSE(slicePosition(s, s.selectedSliceForEditing).has_value());
    EXPECT_FALSE(slicePosition(s, s.dragSliceRef).has_value());
    for (const SliceRef& slice : s.slices) {
        EXPECT_NE(slice, s.selectedSliceForEditing);
        EXPECT_NE(slice, s.dragSliceRef);
    }
    // A null reference has no position, so callers need no check of their own before asking.
    EXPECT_FALSE(slicePosition(s, nullptr).has_value());
}

TEST(StepStates, NamesRoundTrip) {
    for (StepState st : {StepState::Empty, StepState::Trigger, StepState::Flame})
        EXPECT_EQ(stepStateFromName(stepStateName(st)), st);
    EXPECT_STREQ(stepStateName(StepState::Flame), "flame");
    EXPECT_FALSE(stepStateFromName("flam").has_value());
    EXPECT_FALSE(stepStateFromName("").has_value());
}
