/*
 * Holds two settings in memory and in QSettings and signals every change of them. A setter ignores
 * a value it already holds; otherwise it updates the member, stores the value and emits last, so a
 * slot that reads back sees the new value. Reasons why a source cannot work are kept in memory
 * only and leave the choice alone: effectiveSource falls back to Internal while the chosen source
 * stays stored.
 */
#include "sequencer/scheduler/sync_choice.h"

#include <QCoreApplication>
#include <QPointer>
#include <QSettings>

#include "widgets/theme.h"

namespace norv {
namespace {

struct SourceNames {
    SyncSource source;
    const char* stored;
    const char* label;
};
// The rows must stand in the enumerators' order, as namesOf indexes by value: JackTransport is 1
// and finds the second row.
constexpr SourceNames kNames[] = {
    {SyncSource::Internal, "internal", "Internal"},
    {SyncSource::JackTransport, "jack", "JACK transport"},
    {SyncSource::MidiClock, "midiclock", "MIDI clock"},
};

const SourceNames& namesOf(SyncSource source) { return kNames[static_cast<std::size_t>(source)]; }

QSettings settings() { return QSettings(kSettingsOrganisation, kSettingsApplication); }

void store(const char* key, const QVariant& value) {
    QSettings s = settings();
    s.setValue(key, value);
    s.sync();
}

}  // namespace

const char* syncSourceName(SyncSource source) { return namesOf(source).stored; }
const char* syncSourceLabel(SyncSource source) { return namesOf(source).label; }

std::optional<SyncSource> syncSourceNamed(std::string_view name) {
    for (const SourceNames& n : kNames)
        if (name == n.stored) return n.source;
    return std::nullopt;
}

// Lives as long as the application object.
SyncChoice::SyncChoice() : QObject(QCoreApplication::instance()) { reload(); }

SyncChoice& SyncChoice::instance() {
    // The application object deletes its child, which nulls this pointer; a later call then makes
    // a new object instead of using a dangling one.
    static QPointer<SyncChoice> choice;
    if (!choice) choice = new SyncChoice;
    return *choice;
}

void SyncChoice::reload() {
    const QSettings s = settings();
    const SyncSource source =
        syncSourceNamed(s.value(kSyncKey).toString().toStdString()).value_or(SyncSource::Internal);
    const bool send = s.value(kSendMidiClockKey, false).toBool();
    // Assigned inside the argument, so slots already see the new value. Nothing is written back:
    // an unknown stored name stays stored while Internal is used.
    if (source != source_) emit sourceChanged(source_ = source);
    if (send != sendMidiClock_) emit sendMidiClockChanged(sendMidiClock_ = send);
}

void SyncChoice::setSource(SyncSource source) {
    if (source == source_) return;
    source_ = source;
    store(kSyncKey, syncSourceName(source));
    emit sourceChanged(source);
}

void SyncChoice::setSendMidiClock(bool send) {
    if (send == sendMidiClock_) return;
    sendMidiClock_ = send;
    store(kSendMidiClockKey, send);
    emit sendMidiClockChanged(send);
}

std::optional<QString> SyncChoice::unavailableReason(SyncSource source) const {
    if (source == SyncSource::Internal) return std::nullopt;
    return unavailable_[static_cast<std::size_t>(source)];
}

void SyncChoice::setUnavailableReason(SyncSource source, std::optional<QString> reason) {
    if (source == SyncSource::Internal) return;
    std::optional<QString>& slot = unavailable_[static_cast<std::size_t>(source)];
    if (slot == reason) return;
    slot = std::move(reason);
    emit availabilityChanged();
}

SyncSource SyncChoice::effectiveSource() const {
    return unavailableReason(source_) ? SyncSource::Internal : source_;
}

}  // namespace norv
