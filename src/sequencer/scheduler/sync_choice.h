#pragma once
// Where the sequencer takes its time from, and whether it sends MIDI clock:
// two settings kept beside the theme ("sync": internal, jack or midiclock;
// "sendMidiClock": a bool), read at first use and stored at every change.
// Whoever knows that a source cannot work (no JACK server, no MIDI input)
// says why; the selector shows that entry disabled with the reason.
#include <QObject>
#include <QString>

#include <array>
#include <optional>
#include <string_view>

namespace norv {

enum class SyncSource { Internal, JackTransport, MidiClock };

inline constexpr std::array<SyncSource, 3> kSyncSources = {SyncSource::Internal, SyncSource::JackTransport,
                                                           SyncSource::MidiClock};
inline constexpr const char* kSyncKey = "sync";
inline constexpr const char* kSendMidiClockKey = "sendMidiClock";

// "internal", "jack", "midiclock": the stored names.
const char* syncSourceName(SyncSource source);
std::optional<SyncSource> syncSourceNamed(std::string_view name);
// "Internal", "JACK transport", "MIDI clock": what the selector shows.
const char* syncSourceLabel(SyncSource source);

class SyncChoice : public QObject {
    Q_OBJECT
public:
    static SyncChoice& instance();

    // The chosen source; Internal when nothing or something unknown is stored.
    SyncSource source() const { return source_; }
    void setSource(SyncSource source);
    bool sendMidiClock() const { return sendMidiClock_; }
    void setSendMidiClock(bool send);

    // Why `source` cannot work now, or nothing when it can. Internal always can.
    std::optional<QString> unavailableReason(SyncSource source) const;
    void setUnavailableReason(SyncSource source, std::optional<QString> reason);
    // The chosen source when it can work, else Internal.
    SyncSource effectiveSource() const;

    // Reads the stored settings again (for tests that change them underneath).
    void reload();

signals:
    void sourceChanged(SyncSource source);
    void sendMidiClockChanged(bool send);
    void availabilityChanged();

private:
    SyncChoice();
    SyncSource source_ = SyncSource::Internal;
    bool sendMidiClock_ = false;
    std::array<std::optional<QString>, kSyncSources.size()> unavailable_{};
};

}  // namespace norv
