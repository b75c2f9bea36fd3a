#pragma once
// A stream to (and later from) the sound system. The device calls back on
// its own thread with planar buffers; the base class makes sure that once a
// device is detached its callback can no longer reach the renderer.
#include <atomic>
#include <cstdint>
#include <string>

namespace norv::engine {

class DeviceCallback {
public:
    virtual ~DeviceCallback() = default;
    // Fills `output` (outputChannels planar channels of `frames` frames).
    // `input` carries captured audio when the device has an input stream
    // (inputChannels == 0 until one is opened).
    virtual void renderDevice(const float* const* input, unsigned inputChannels, float* const* output,
                              unsigned outputChannels, unsigned frames) = 0;
    // The frame of the callback's clock the next period it renders starts at.
    virtual std::int64_t nextOutputFrame() = 0;
    // After a period, asked by a device that plays nowhere: when nothing is
    // left to render until something is sent to the callback, a descriptor
    // that becomes readable then, the device waiting on it meanwhile while
    // the callback's clock runs on; -1 to go on calling as usual.
    virtual int doze() { return -1; }
};

class AudioDevice {
public:
    virtual ~AudioDevice() = default;
    AudioDevice(const AudioDevice&) = delete;
    AudioDevice& operator=(const AudioDevice&) = delete;

    virtual double sampleRate() const = 0;
    virtual unsigned outputChannels() const = 0;
    virtual unsigned bufferFrames() const = 0;
    virtual std::string description() const = 0;
    // The sound system it plays to ("JACK", "PulseAudio", "ALSA"); empty for the silent device.
    virtual std::string apiName() const = 0;
    // The server behind that system, as the status line names it ("PipeWire"
    // for PipeWire's pulse server); the system's own name when no other is known.
    virtual std::string serverName() const { return apiName(); }
    virtual bool isSilent() const { return false; }
    // False once the sound system has closed the stream (a server shut down).
    virtual bool streamAlive() const { return true; }
    // Called now and then from a control thread: a device whose sound system
    // others can wire it in notes how it is wired, for the next device of that
    // system to take over.
    virtual void rememberConnections() {}

    // Starts calling `callback`. It must outlive the device or a detach().
    void start(DeviceCallback& callback);
    // After this returns, the callback is never called again (also when the
    // stream itself cannot be stopped any more, as after a server shutdown).
    void detach();
    // Number of callbacks so far: a count that stops moving means the device is gone.
    std::uint64_t callbackCount() const { return callbacks_.load(std::memory_order_relaxed); }

protected:
    AudioDevice() = default;
    virtual void startStream() = 0;
    // The frame of the clock the next delivered period starts at; -1 while
    // no callback is attached. From the device thread.
    std::int64_t nextOutputFrame() const;
    // From the device thread after a period: the callback's doze() (-1
    // once detached).
    int doze();
    // Called from the device thread for every period.
    void deliver(const float* const* input, unsigned inputChannels, float* const* output, unsigned outputChannels,
                 unsigned frames);

private:
    DeviceCallback* callback_ = nullptr;
    std::atomic<bool> enabled_{false};
    std::atomic<int> busy_{0};
    std::atomic<std::uint64_t> callbacks_{0};
};

}  // namespace norv::engine
