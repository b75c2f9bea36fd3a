#pragma once
// A JACK client for transport tests: records one input port and, every
// period, the transport's state and position; optionally the timebase
// master of a tempo map of its own (4/4, 1920 ticks a beat, the tick in
// double resolution as well as whole), and a script
// of transport moves it makes from its process callback at exact frames.
// Everything the process callback writes is reserved up front.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <jack/types.h>

namespace norv::test {

class JackTransportClient {
public:
    struct TempoChange {
        double fromFrame;
        double bpm;
    };
    // What the script does, in order: each move waits for its condition.
    struct Move {
        enum class Kind { Start, Stop, Locate } kind;
        std::int64_t frame = 0;  // Locate: where to
        // The move is made once the transport has rolled to `afterFrame`
        // (-1: not needed) and `afterPeriods` periods have passed since the
        // move before.
        std::int64_t afterFrame = -1;
        int afterPeriods = 0;
    };
    struct Period {
        std::size_t captured;  // recorded frames before this period
        bool rolling;
        std::int64_t frame;
        bool bbt;
        std::int32_t bar, beat, tick;
        double bpm;
    };

    // `tempo` empty: no timebase master.
    JackTransportClient(const std::string& name, std::vector<TempoChange> tempo, std::size_t capacityFrames);
    ~JackTransportClient();
    JackTransportClient(const JackTransportClient&) = delete;
    JackTransportClient& operator=(const JackTransportClient&) = delete;

    bool ok() const { return client_ != nullptr; }
    double sampleRate() const;
    // Connects `port` (a full port name) to the recorded input.
    bool connectFrom(const std::string& port);

    // Stops the transport and returns it to frame 0, wherever an earlier
    // take left it; recording and the script begin in the first period that
    // finds it there.
    void start(std::vector<Move> script);
    void stop();
    bool scriptDone() const { return next_.load(std::memory_order_acquire) >= script_.size(); }
    int xruns() const { return xruns_.load(std::memory_order_acquire); }
    // The record ran out of room: the take's end is missing from it.
    bool full() const { return recordedFrames_.load(std::memory_order_acquire) == audio_.size(); }

    std::vector<float> recorded() const;
    std::vector<Period> periods() const;

    // The master's tick count at a transport frame, and the frame (not
    // rounded) where its tick count reaches `ticks`.
    double ticksAt(double frame) const;
    double frameOfTicks(double ticks) const;

private:
    struct Segment {
        double fromFrame, bpm, ticksAtFrom;
    };
    static int onProcess(unsigned frames, void* self);
    static int onXrun(void* self);
    static void onTimebase(jack_transport_state_t, jack_nframes_t, jack_position_t* pos, int, void* self);
    const Segment& segmentAt(double frame) const;
    void runScript(bool rolling, std::int64_t frame);

    jack_client_t* client_ = nullptr;
    jack_port_t* port_ = nullptr;
    double rate_ = 48000;
    std::vector<Segment> tempo_;
    std::vector<Move> script_;
    std::atomic<std::size_t> next_{0};
    int periodsSinceMove_ = 0;
    bool settled_ = false;  // the transport was found stopped at frame 0
    std::vector<float> audio_;
    std::vector<Period> periods_;
    std::atomic<std::size_t> recordedFrames_{0};
    std::atomic<std::size_t> periodCount_{0};
    std::atomic<bool> recording_{false};
    std::atomic<int> xruns_{0};
};

}  // namespace norv::test
