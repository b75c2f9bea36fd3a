/*
 * Builds the sync widgets and binds them both ways to SyncChoice: a user's action calls a setter,
 * and the setter's signal comes back to refresh the widget. Availability takes another path: the
 * output's sound system decides the JACK reason, SyncChoice keeps it, and its signal updates the
 * selector's entries. The status label shows what SequencerTransport sends as notices.
 */
#include "sequencer/scheduler/sync_controls.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QSignalBlocker>
#include <QStandardItemModel>

#include "audio/output_stage.h"
#include "sequencer/scheduler/sync_choice.h"
#include "sequencer/scheduler/transport.h"
#include "widgets/follow_changes.h"
#include "widgets/widget_helpers.h"

namespace norv {
namespace {

void showAvailability(QComboBox* selector) {
    // The cast holds because a QComboBox has a QStandardItemModel unless it is given another.
    // Entry i belongs to kSyncSources[i], the order in which makeSelector adds them.
    auto* model = static_cast<QStandardItemModel*>(selector->model());
    const SyncChoice& choice = SyncChoice::instance();
    for (int i = 0; i < selector->count(); ++i) {
        const std::optional<QString> reason = choice.unavailableReason(kSyncSources[i]);
        QStandardItem* item = model->item(i);
        item->setEnabled(!reason);
        item->setToolTip(reason.value_or(QString()));
    }
}

void showChoice(QComboBox* selector) {
    // Blocked, or showing a choice would report an index change and call setSource again.
    const QSignalBlocker quiet(selector);
    // Uses the enumerator's value as index, so kSyncSources must keep the enumerators' order:
    // MidiClock is 2, the third entry.
    selector->setCurrentIndex(static_cast<int>(SyncChoice::instance().source()));
}

QComboBox* makeSelector() {
    auto* selector = new QComboBox;
    selector->setObjectName("syncSelector");
    selector->setAccessibleName("Sync");
    for (SyncSource source : kSyncSources) selector->addItem(syncSourceLabel(source));
    // Wide enough for the longest entry, whatever the row's room.
    selector->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    selector->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    SyncChoice& choice = SyncChoice::instance();
    showChoice(selector);
    showAvailability(selector);
    // Connected only after filling: the first addItem makes index 0 current, which would store
    // Internal over the saved choice.
    QObject::connect(selector, &QComboBox::currentIndexChanged, selector,
                     [](int index) { SyncChoice::instance().setSource(kSyncSources[index]); });
    // The selector is the context object, so these connections end with it and the lambdas never
    // use a deleted widget.
    QObject::connect(&choice, &SyncChoice::sourceChanged, selector, [selector] { showChoice(selector); });
    QObject::connect(&choice, &SyncChoice::availabilityChanged, selector, [selector] { showAvailability(selector); });
    return selector;
}

QCheckBox* makeSendClockBox() {
    auto* box = new QCheckBox("Send MIDI clock");
    box->setObjectName("sendMidiClock");
    box->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    SyncChoice& choice = SyncChoice::instance();
    box->setChecked(choice.sendMidiClock());
    // Toggled, so the accessible Toggle action sets it as a click does.
    QObject::connect(box, &QCheckBox::toggled, box, [](bool on) { SyncChoice::instance().setSendMidiClock(on); });
    QObject::connect(&choice, &SyncChoice::sendMidiClockChanged, box, [box](bool on) {
        const QSignalBlocker quiet(box);
        box->setChecked(on);
    });
    return box;
}

void updateJackAvailability() {
    const std::optional<OutputSoundSystem> output = outputSoundSystem();
    // Without an output there is no sound system to ask, which counts as no JACK.
    const bool jack = output && output->api == engine::DeviceApi::Jack;
    SyncChoice::instance().setUnavailableReason(SyncSource::JackTransport,
                                                jack ? std::nullopt : std::optional<QString>("no JACK server"));
}

}  // namespace

QWidget* makeSyncControls() {
    auto* box = new QWidget;
    auto* layout = new QHBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    layout->addWidget(makeLabelled("Sync", makeSelector()));
    layout->addWidget(makeSendClockBox());
    QLabel* status = makeLabel("syncStatus", QString(), "hint");
    QObject::connect(&SequencerTransport::instance(), &SequencerTransport::syncNotice, status, &QLabel::setText);
    layout->addWidget(status);
    return box;
}

void followOutputForJackSync() {
    // Sets the reason once now, since the subscription below acts only on later changes.
    updateJackAvailability();
    followChanges(&SyncChoice::instance(), {Change::AudioDevice}, [](Change) { updateJackAvailability(); });
}

}  // namespace norv
