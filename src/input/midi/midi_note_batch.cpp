/*
 * Thins a batch of MIDI messages in two passes. The first, from the end, marks which channel-1
 * notes still count; the second, from the front, moves the kept messages out in their order and
 * gives each its time and tap-release mark.
 */
#include "input/midi/midi_note_batch.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace norv {

std::vector<BatchMessage> playedMessages(std::vector<MidiMessageArrived> messages) {
    // From the end: per note, the last word, then the last of the other kind.
    struct Seen {
        int words = 0;
        bool lastOn = false;
    };
    std::array<Seen, 128> seen{};
    std::vector<bool> keep(messages.size(), true);
    for (std::size_t i = messages.size(); i-- > 0;) {
        const auto note = channelOneNote(messages[i].bytes);
        if (!note) continue;
        Seen& s = seen[static_cast<std::size_t>(note->note)];
        const bool on = note->velocity > 0;
        // From the end, on-off-on-off of one note keeps the last off and the on before it; the two
        // earlier messages are dropped.
        if (s.words == 0 || (s.words == 1 && on != s.lastOn)) {
            if (s.words == 0) s.lastOn = on;
            ++s.words;
        } else {
            keep[i] = false;
        }
    }

    std::vector<BatchMessage> played;
    std::array<std::int64_t, 128> onPeriod;
    onPeriod.fill(-1);
    for (std::size_t i = 0; i < messages.size(); ++i) {
        if (!keep[i]) continue;
        MidiMessageArrived& m = messages[i];
        MidiNoteTiming timing;
        if (std::isfinite(m.timing.when)) timing.when = m.timing.when;
        if (const auto note = channelOneNote(m.bytes)) {
            std::int64_t& period = onPeriod[static_cast<std::size_t>(note->note)];
            // Without a known timing, equal periods prove nothing, so the note-off stays an
            // ordinary release.
            if (note->velocity > 0) period = m.timing.period;
            else timing.tapRelease = m.timing.known() && period == m.timing.period;
        }
        played.push_back({std::move(m), timing});
    }
    return played;
}

}  // namespace norv
