#pragma once
// The JACK transport as the program's JACK client sees it. Every period, on
// JACK's process thread, the transport's state and position are read and
// published with the frame of the output clock the period starts at: the
// mapping from transport frames to the output clock, handed over without
// locks. While following, the client is a slow-sync client that answers
// "ready" for a start at a position once the control side says its first
// steps are placed. As timebase master it publishes bar/beat/tick (4/4, a
// beat a quarter note, 1920 ticks a beat) from a tempo map the control side
// keeps.
#include <atomic>
#include <cstdint>
#include <memory>

#include "audio/engine/device/jack_client_host.h"
#include "audio/engine/device/seqlocked.h"

typedef struct _jack_position jack_position_t;

namespace norv::engine {

struct TransportPosition {
    enum class Motion : std::uint8_t { Stopped, Rolling, Starting };
    Motion motion = Motion::Stopped;
    bool known = false;  // a period has been read
    bool bbt = false;    // a timebase master publishes bar/beat/tick
    std::int64_t frame = 0;         // the transport's frame at the period's start
    std::int64_t outputFrame = -1;  // the output clock's frame there (-1: no output renders)
    unsigned frames = 0;
    double sampleRate = 0;
    std::int32_t bar = 1, beat = 1;  // 1-based
    // The tick within the beat: whole, rounded down, unless the master gives
    // it in double resolution (`exactTick`).
    double tick = 0;
    bool exactTick = false;
    double beatsPerBar = 4, ticksPerBeat = 1920, bpm = 120;
    std::uint64_t period = 0;  // counts the periods read

    // The master's whole count of ticks from bar 1, beat 1.
    double absoluteTicks() const { return ((bar - 1) * beatsPerBar + (beat - 1)) * ticksPerBeat + tick; }
};

// Where the tempo of a timebase master comes from: from frame `fromFrame` on
// (of the output clock while master, of the transport in fillBarBeatTick),
// `ticksAtFrom` plus 1920 × bpm / 60 ticks a second; none before it.
struct TempoSegment {
    double fromFrame = 0;
    double ticksAtFrom = 0;
    double bpm = 120;
};

inline constexpr double kMasterTicksPerBeat = 1920;
inline constexpr int kMasterBeatsPerBar = 4;

// One period's reading: the transport's state and position, with the output
// clock's frame of the period. Real-time safe.
TransportPosition queryTransport(jack_client_t* client, const JackPeriod& period);

// Fills the bar/beat/tick fields of `pos` for its frame.
void fillBarBeatTick(jack_position_t& pos, const TempoSegment& segment, double sampleRate);

class JackTransport final : private JackPeriodReader {
public:
    explicit JackTransport(std::shared_ptr<JackClientHost> host);
    ~JackTransport();
    JackTransport(const JackTransport&) = delete;
    JackTransport& operator=(const JackTransport&) = delete;

    // Any thread: the last period's reading.
    TransportPosition position() const { return position_.load(); }

    // Control side. Sets what the client is (slow-sync follower, timebase
    // master, both or neither) again on a client that took over.
    void setFollowing(bool following);
    void setMaster(bool master);
    void refreshClient();

    // The steps for a start at transport frame `frame` are placed for the
    // roll to begin in the period whose output starts at `outputFrame`: the
    // client answers "ready" in the period before.
    void readyForStart(std::int64_t frame, std::int64_t outputFrame);

    // The tempo map while master, on the output clock: `next` takes over at
    // its fromFrame. The transport's frames are mapped onto the output clock
    // by the last period read.
    void setTempo(const TempoSegment& current, const TempoSegment& next);

    void start();
    void stop();
    void locate(std::int64_t frame);

    // How many periods the server takes from a "ready" to the rolling period.
    static constexpr int kPeriodsFromReadyToRoll = 1;

private:
    struct Ready {
        std::int64_t frame = -1;
        std::int64_t outputFrame = -1;
    };
    struct Tempo {
        TempoSegment current;
        TempoSegment next;
    };

    friend struct JackTransportCallbacks;
    void readPeriod(const JackPeriod& period, std::span<void* const> buffers) noexcept override;
    void applyRoles(jack_client_t* client);

    std::shared_ptr<JackClientHost> host_;
    Seqlocked<TransportPosition> position_;
    Seqlocked<Ready> ready_;
    Seqlocked<Tempo> tempo_;
    std::atomic<std::int64_t> nextOutputFrame_{-1};
    std::atomic<std::int64_t> outputMinusTransport_{0};
    std::atomic<double> sampleRate_{48000};
    std::atomic<std::uint64_t> periods_{0};
    // Control side only.
    bool following_ = false;
    bool master_ = false;
    std::uint64_t appliedGeneration_ = 0;
    bool appliedFollowing_ = false;
    bool appliedMaster_ = false;
};

}  // namespace norv::engine
