/*
 * Carries the JACK transport between the server's process thread and the control side. Once a
 * period readPeriod publishes the transport's position and leaves behind the next output frame,
 * the offset between the two clocks and the sample rate. The sync and timebase callbacks combine
 * these with the start and tempo the control side stored. The control side's wishes for the two
 * roles are kept apart from what the current client has been given, so they can be applied again
 * when the client changes.
 */
#include "audio/engine/device/jack_transport.h"

#include <jack/jack.h>
#include <jack/transport.h>

#include <cmath>

namespace norv::engine {
namespace {

// Small enough not to show as a tick, large enough to absorb rounding: 1919.9999999 ticks count as
// 1920, which is beat 2, not the end of beat 1.
constexpr double kReachedTicks = 1e-6;

}  // namespace

void fillBarBeatTick(jack_position_t& pos, const TempoSegment& segment, double sampleRate) {
    const double ticksPerFrame = segment.bpm * kMasterTicksPerBeat / (60.0 * sampleRate);
    // A tick reached but for rounding counts as reached.
    const double ticks =
        std::max(0.0, segment.ticksAtFrom + (pos.frame - segment.fromFrame) * ticksPerFrame) + kReachedTicks;
    const auto beats = static_cast<std::int64_t>(std::floor(ticks / kMasterTicksPerBeat));
    pos.valid = static_cast<jack_position_bits_t>(pos.valid | JackPositionBBT | JackTickDouble);
    pos.bar = static_cast<std::int32_t>(beats / kMasterBeatsPerBar) + 1;
    pos.beat = static_cast<std::int32_t>(beats % kMasterBeatsPerBar) + 1;
    pos.tick = static_cast<std::int32_t>(std::floor(ticks - beats * kMasterTicksPerBeat));
    // The rounding allowance is taken off again here; the floor at zero covers a beat reached only
    // thanks to it.
    pos.tick_double = std::max(0.0, ticks - kReachedTicks - static_cast<double>(beats) * kMasterTicksPerBeat);
    pos.bar_start_tick = (pos.bar - 1) * kMasterBeatsPerBar * kMasterTicksPerBeat;
    pos.beats_per_bar = kMasterBeatsPerBar;
    pos.beat_type = 4;
    pos.ticks_per_beat = kMasterTicksPerBeat;
    pos.beats_per_minute = segment.bpm;
}

JackTransport::JackTransport(std::shared_ptr<JackClientHost> host) : host_(std::move(host)) {
    // The transport needs no ports of its own, only the call each period.
    host_->attach(*this, {});
}

JackTransport::~JackTransport() {
    // Both roles are given up before detaching, since their callbacks hold a pointer to this
    // object.
    setFollowing(false);
    setMaster(false);
    host_->detach(*this);
}

TransportPosition queryTransport(jack_client_t* client, const JackPeriod& period) {
    jack_position_t pos;
    const jack_transport_state_t state = jack_transport_query(client, &pos);
    TransportPosition p;
    p.known = true;
    p.motion = state == JackTransportRolling    ? TransportPosition::Motion::Rolling
               : state == JackTransportStarting ? TransportPosition::Motion::Starting
                                                : TransportPosition::Motion::Stopped;
    p.frame = pos.frame;
    p.outputFrame = period.outputFrame;
    p.frames = period.frames;
    p.sampleRate = period.sampleRate;
    // Without valid bar/beat/tick data the fields of pos mean nothing, so the defaults of
    // TransportPosition stay.
    if (pos.valid & JackPositionBBT) {
        p.bbt = true;
        p.bar = pos.bar;
        p.beat = pos.beat;
        p.exactTick = (pos.valid & JackTickDouble) != 0;
        p.tick = p.exactTick ? pos.tick_double : pos.tick;
        p.beatsPerBar = pos.beats_per_bar;
        p.ticksPerBeat = pos.ticks_per_beat;
        p.bpm = pos.beats_per_minute;
    }
    return p;
}

void JackTransport::readPeriod(const JackPeriod& period, std::span<void* const>) noexcept {
    TransportPosition p = queryTransport(period.client, period);
    p.period = periods_.fetch_add(1, std::memory_order_relaxed) + 1;
    position_.store(p);
    // The offset is renewed only while both clocks run; otherwise the last one stays. Output frame
    // 96000 at transport frame 48000 gives 48000.
    if (period.outputFrame >= 0 && p.motion == TransportPosition::Motion::Rolling)
        outputMinusTransport_.store(period.outputFrame - p.frame, std::memory_order_relaxed);
    // With 256 frames from output frame 96000, sync finds 96256 in the next period.
    nextOutputFrame_.store(period.outputFrame < 0 ? -1 : period.outputFrame + period.frames, std::memory_order_relaxed);
    sampleRate_.store(period.sampleRate, std::memory_order_relaxed);
}

// On JACK's process thread.
struct JackTransportCallbacks {
    // Called before the period's process callback: the output clock's frame
    // of the period is the one the last period left for it.
    static int sync(jack_transport_state_t, jack_position_t* pos, void* self);
    static void timebase(jack_transport_state_t, jack_nframes_t, jack_position_t* pos, int, void* self);
};

int JackTransportCallbacks::sync(jack_transport_state_t, jack_position_t* pos, void* self) {
    auto* transport = static_cast<JackTransport*>(self);
    const JackTransport::Ready ready = transport->ready_.load();
    const std::int64_t output = transport->nextOutputFrame_.load(std::memory_order_relaxed);
    // Both the position and the time must fit. With periods of 256 and a roll due at output frame
    // 10256, the period at 9744 answers no and the one at 10000 answers yes, so the roll starts on
    // time. The initial ready frame of -1 matches no position.
    const bool placed = ready.frame == static_cast<std::int64_t>(pos->frame) && output >= 0 &&
                        output + transport->position_.load().frames * JackTransport::kPeriodsFromReadyToRoll >= ready.outputFrame;
    return placed ? 1 : 0;
}

void JackTransportCallbacks::timebase(jack_transport_state_t, jack_nframes_t, jack_position_t* pos, int, void* self) {
    auto* transport = static_cast<JackTransport*>(self);
    const JackTransport::Tempo tempo = transport->tempo_.load();
    const auto offset = static_cast<double>(transport->outputMinusTransport_.load(std::memory_order_relaxed));
    // The tempo map is on the output clock, so the position is shifted there to choose a segment
    // and the segment is shifted back. With offset 48000, transport frame 52000 is output frame
    // 100000; a next segment from 96000 applies and starts at transport frame 48000.
    TempoSegment segment = pos->frame + offset >= tempo.next.fromFrame ? tempo.next : tempo.current;
    segment.fromFrame -= offset;
    fillBarBeatTick(*pos, segment, transport->sampleRate_.load(std::memory_order_relaxed));
}

void JackTransport::applyRoles(jack_client_t* client) {
    // Only differences from what this client already has reach JACK, so repeated calls cost
    // nothing.
    if (following_ != appliedFollowing_) {
        if (following_) jack_set_sync_callback(client, &JackTransportCallbacks::sync, this);
        else jack_set_sync_callback(client, nullptr, nullptr);
    }
    if (master_ != appliedMaster_) {
        if (master_)
            jack_set_timebase_callback(client, 0, &JackTransportCallbacks::timebase, this);
        else
            jack_release_timebase(client);
    }
    appliedFollowing_ = following_;
    appliedMaster_ = master_;
}

void JackTransport::refreshClient() {
    host_->withClient([&](jack_client_t* client, std::uint64_t generation) {
        // A new client starts with neither role, so the record is cleared and applyRoles sets the
        // wanted ones again.
        if (generation != appliedGeneration_) {
            appliedGeneration_ = generation;
            appliedFollowing_ = false;
            appliedMaster_ = false;
        }
        applyRoles(client);
    });
}

void JackTransport::setFollowing(bool following) {
    following_ = following;
    refreshClient();
}

void JackTransport::setMaster(bool master) {
    master_ = master;
    refreshClient();
}

// Both frames go in as one value, so that sync compares a matching pair.
void JackTransport::readyForStart(std::int64_t frame, std::int64_t outputFrame) { ready_.store({frame, outputFrame}); }

void JackTransport::setTempo(const TempoSegment& current, const TempoSegment& next) { tempo_.store({current, next}); }

void JackTransport::start() {
    host_->withClient([](jack_client_t* client, std::uint64_t) { jack_transport_start(client); });
}

void JackTransport::stop() {
    host_->withClient([](jack_client_t* client, std::uint64_t) { jack_transport_stop(client); });
}

void JackTransport::locate(std::int64_t frame) {
    host_->withClient([frame](jack_client_t* client, std::uint64_t) {
        // jack_nframes_t is unsigned, so a negative frame would wrap to a huge position; it
        // becomes 0 instead.
        jack_transport_locate(client, static_cast<jack_nframes_t>(std::max<std::int64_t>(0, frame)));
    });
}

}  // namespace norv::engine
