/*
 * Records an audio input together with the transport state of each period, while moving the
 * transport by a script and, given a tempo map, acting as timebase master. The constructor turns
 * the tempo changes into segments with their starting tick, which the timebase callback and the
 * tick and frame conversions share. start() resets the take and asks for a stop at frame 0; the
 * process callback waits until it sees that, then logs the period, copies the audio and lets the
 * script make its next move.
 */
#include "support/jack_transport_client.h"

#include <jack/jack.h>
#include <jack/transport.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace norv::test {
namespace {

constexpr double kTicksPerBeat = 1920;
constexpr int kBeatsPerBar = 4;

}  // namespace

// The period log gets one slot per 16 frames of capacity plus 16 more, so 48000 frames give 3016
// slots.
JackTransportClient::JackTransportClient(const std::string& name, std::vector<TempoChange> tempo,
                                         std::size_t capacityFrames)
    : audio_(capacityFrames, 0.0f), periods_(capacityFrames / 16 + 16) {
    jack_status_t status{};
    client_ = jack_client_open(name.c_str(), JackNoStartServer, &status);
    if (!client_) return;
    rate_ = jack_get_sample_rate(client_);
    double ticks = 0;
    for (std::size_t i = 0; i < tempo.size(); ++i) {
        // Adds the ticks spanned by the segment before, so rate_ has to be read first: at 48000
        // Hz, 48000 frames at 120 bpm add 3840 ticks.
        if (i > 0) ticks += (tempo[i].fromFrame - tempo[i - 1].fromFrame) * tempo[i - 1].bpm * kTicksPerBeat / (60 * rate_);
        tempo_.push_back({tempo[i].fromFrame, tempo[i].bpm, ticks});
    }
    port_ = jack_port_register(client_, "in_1", JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
    jack_set_process_callback(client_, &JackTransportClient::onProcess, this);
    jack_set_xrun_callback(client_, &JackTransportClient::onXrun, this);
    if (!tempo_.empty())
        jack_set_timebase_callback(client_, 0, &JackTransportClient::onTimebase, this);
    if (jack_activate(client_) != 0) {
        jack_client_close(client_);
        client_ = nullptr;
    }
}

JackTransportClient::~JackTransportClient() {
    if (!client_) return;
    jack_deactivate(client_);
    jack_client_close(client_);
}

double JackTransportClient::sampleRate() const { return rate_; }

bool JackTransportClient::connectFrom(const std::string& port) {
    return client_ && jack_connect(client_, port.c_str(), jack_port_name(port_)) == 0;
}

void JackTransportClient::start(std::vector<Move> script) {
    // Recording is switched off before the take is reset and on again last, with release, so a
    // callback that sees it on also sees the reset state.
    recording_.store(false);
    script_ = std::move(script);
    periodsSinceMove_ = 0;
    settled_ = false;
    recordedFrames_.store(0);
    periodCount_.store(0);
    xruns_.store(0);
    next_.store(0, std::memory_order_release);
    // Both calls are requests that JACK carries out later, which is why the callback checks the
    // transport itself before it sets settled_.
    jack_transport_stop(client_);
    jack_transport_locate(client_, 0);
    recording_.store(true, std::memory_order_release);
}

void JackTransportClient::stop() { recording_.store(false, std::memory_order_release); }

std::vector<float> JackTransportClient::recorded() const {
    return {audio_.begin(), audio_.begin() + static_cast<std::ptrdiff_t>(recordedFrames_.load())};
}

std::vector<JackTransportClient::Period> JackTransportClient::periods() const {
    return {periods_.begin(), periods_.begin() + static_cast<std::ptrdiff_t>(periodCount_.load())};
}

// Needs a tempo map that is not empty. A change applies from its own frame on, and frames before
// the first change use the first segment.
const JackTransportClient::Segment& JackTransportClient::segmentAt(double frame) const {
    std::size_t i = 0;
    while (i + 1 < tempo_.size() && frame >= tempo_[i + 1].fromFrame) ++i;
    return tempo_[i];
}

double JackTransportClient::ticksAt(double frame) const {
    const Segment& s = segmentAt(frame);
    return s.ticksAtFrom + (frame - s.fromFrame) * s.bpm * kTicksPerBeat / (60 * rate_);
}

// Inverse of ticksAt(), with the segment chosen by its starting tick: at 48000 Hz and 120 bpm from
// frame 0, 1920 ticks give frame 24000.
double JackTransportClient::frameOfTicks(double ticks) const {
    std::size_t i = 0;
    while (i + 1 < tempo_.size() && ticks >= tempo_[i + 1].ticksAtFrom) ++i;
    const Segment& s = tempo_[i];
    return s.fromFrame + (ticks - s.ticksAtFrom) * 60 * rate_ / (s.bpm * kTicksPerBeat);
}

void JackTransportClient::onTimebase(jack_transport_state_t, jack_nframes_t, jack_position_t* pos, int, void* self) {
    auto* client = static_cast<JackTransportClient*>(self);
    const double ticks = client->ticksAt(pos->frame);
    // Bars and beats count from 1, ticks from 0: 9700 ticks are 5 whole beats and 100 ticks, so
    // bar 2, beat 2, tick 100, with bar_start_tick 7680.
    const auto beats = static_cast<std::int64_t>(std::floor(ticks / kTicksPerBeat));
    pos->valid = static_cast<jack_position_bits_t>(JackPositionBBT | JackTickDouble);
    pos->bar = static_cast<std::int32_t>(beats / kBeatsPerBar + 1);
    pos->beat = static_cast<std::int32_t>(beats % kBeatsPerBar + 1);
    pos->tick = static_cast<std::int32_t>(std::floor(ticks - beats * kTicksPerBeat));
    pos->tick_double = ticks - static_cast<double>(beats) * kTicksPerBeat;
    pos->bar_start_tick = (pos->bar - 1) * kBeatsPerBar * kTicksPerBeat;
    pos->beats_per_bar = kBeatsPerBar;
    pos->beat_type = 4;
    pos->ticks_per_beat = kTicksPerBeat;
    pos->beats_per_minute = client->segmentAt(pos->frame).bpm;
}

void JackTransportClient::runScript(bool rolling, std::int64_t frame) {
    const std::size_t i = next_.load(std::memory_order_relaxed);
    if (i >= script_.size()) return;
    const Move& move = script_[i];
    // Counted before the test, so afterPeriods 0 and 1 both allow a move in the first period after
    // the one before.
    ++periodsSinceMove_;
    if (periodsSinceMove_ < move.afterPeriods) return;
    // The frame passed in is the end of the current period: with 256-frame periods, a move with
    // afterFrame 1024 is made in the period that starts at 768.
    if (move.afterFrame >= 0 && !(rolling && frame >= move.afterFrame)) return;
    switch (move.kind) {
    case Move::Kind::Start: jack_transport_start(client_); break;
    case Move::Kind::Stop: jack_transport_stop(client_); break;
    case Move::Kind::Locate: jack_transport_locate(client_, static_cast<jack_nframes_t>(move.frame)); break;
    }
    periodsSinceMove_ = 0;
    next_.store(i + 1, std::memory_order_release);
}

int JackTransportClient::onProcess(unsigned frames, void* self) {
    auto* client = static_cast<JackTransportClient*>(self);
    if (!client->recording_.load(std::memory_order_acquire)) return 0;
    jack_position_t pos;
    const jack_transport_state_t state = jack_transport_query(client->client_, &pos);
    if (!client->settled_) {
        if (state != JackTransportStopped || pos.frame != 0) return 0;
        client->settled_ = true;
    }
    const bool rolling = state == JackTransportRolling;
    const std::size_t have = client->recordedFrames_.load(std::memory_order_relaxed);
    // The last block is cut to the room left. Once the record is full, n is 0 and no more periods
    // are logged, but the script still runs.
    const std::size_t n = std::min<std::size_t>(frames, client->audio_.size() - have);
    const std::size_t p = client->periodCount_.load(std::memory_order_relaxed);
    if (p < client->periods_.size() && n > 0) {
        const bool bbt = pos.valid & JackPositionBBT;
        client->periods_[p] = {have, rolling, pos.frame, bbt, pos.bar, pos.beat, pos.tick, bbt ? pos.beats_per_minute : 0};
        client->periodCount_.store(p + 1, std::memory_order_release);
    }
    const auto* in = static_cast<const float*>(jack_port_get_buffer(client->port_, frames));
    std::memcpy(client->audio_.data() + have, in, n * sizeof(float));
    // Published after the copy, so a reader that loads this count finds the samples below it
    // written.
    client->recordedFrames_.store(have + n, std::memory_order_release);
    // Moves come after the period is read: they take effect from a later one.
    client->runScript(rolling, static_cast<std::int64_t>(pos.frame) + frames);
    return 0;
}

int JackTransportClient::onXrun(void* self) {
    static_cast<JackTransportClient*>(self)->xruns_.fetch_add(1);
    return 0;
}

}  // namespace norv::test
