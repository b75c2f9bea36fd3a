#pragma once
// What the messages taken from the input queue at once play. Per channel-1
// note only its last word counts, and before it the last word of the other
// kind: a tap (note-on, note-off) keeps both, a flood of one note shrinks to
// at most two messages, so a burst never queues up more work than there are
// notes. Other messages are kept; the order of what is kept is kept.
#include "input/midi/midi_event_queue.h"
#include "input/midi/midi_message.h"

#include <vector>

namespace norv {

struct BatchMessage {
    MidiMessageArrived message;
    MidiNoteTiming timing;
};

// Each kept message with the time it is to act at; a note-off read in the
// same period as the kept note-on before it is a tap release.
std::vector<BatchMessage> playedMessages(std::vector<MidiMessageArrived> messages);

}  // namespace norv
