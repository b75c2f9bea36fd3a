/*
 * Pins getNoteName as a sharp spelling of the note modulo 12 plus an octave of floor(note / 12) -
 * 1, so 60 gives C4 and -1 gives B-2.
 */
#include "model/note_names.h"

#include <gtest/gtest.h>

using norv::getNoteName;

TEST(NoteNames, PitchClassThenOctaveWithSixtyAsC4) {
    const std::pair<int, const char*> cases[] = {
        {60, "C4"}, {61, "C#4"}, {71, "B4"}, {72, "C5"}, {73, "C#5"}, {78, "F#5"},
        {79, "G5"}, {59, "B3"}, {0, "C-1"}, {11, "B-1"}, {127, "G9"},
    };
    for (const auto& [note, name] : cases) EXPECT_EQ(getNoteName(note), name) << note;
}

TEST(NoteNames, NotesBelowZeroKeepFlooredOctaves) {
    EXPECT_EQ(getNoteName(-1), "B-2");
    EXPECT_EQ(getNoteName(-12), "C-2");
    EXPECT_EQ(getNoteName(-13), "B-3");
}
