/*
 * Plays an AudioBuffer, with a control side and a rendering side. AudioBufferSourceNode checks
 * arguments, keeps its own copies of the settings and sends changes to BufferSourceRenderer
 * through commands. For each quantum process() works out which frames sound and the step per
 * output frame, then shows buffer frames directly, renders them, or skips ahead in silence when
 * the data is not yet written. playhead_ is the position in buffer frames; elapsed_ counts the
 * buffer frames played in either direction and is what the duration limits.
 */
#include "audio/engine/nodes/audio_buffer_source_node.h"
#include "audio/engine/commands.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "audio/engine/render/context_core.h"
#include "audio/engine/errors.h"

namespace norv::engine {

namespace {
constexpr float kMaxRate = 3.4028235e38f;
}

BufferSourceRenderer::BufferSourceRenderer(double sampleRate)
    : playbackRate(1.0f, -kMaxRate, kMaxRate, sampleRate) {}

// Gives the loop in buffer frames, falling back to the whole buffer when the times make no usable
// range. In a 1 s buffer at 48000 Hz, a loop from 0.5 to 2 s becomes 24000 to 48000, while 1.5 to
// 2 s starts past the end and so loops everything.
void BufferSourceRenderer::loopBounds(double& start, double& end) const {
    const double rate = buffer->sampleRate();
    const double length = static_cast<double>(buffer->length());
    start = 0;
    end = length;
    if (loopStart >= 0 && loopEnd > 0 && loopStart < loopEnd) {
        const double s = loopStart * rate;
        const double e = std::min(loopEnd * rate, length);
        if (s < e) {
            start = s;
            end = e;
        }
    }
}

float BufferSourceRenderer::sampleAt(const float* x, double p, double loopStartFrame, double loopEndFrame,
                                     bool looping) const {
    const std::size_t length = buffer->length();
    // p must lie inside the buffer, as x[i] is read unchecked. At p = 2.25 the result is 0.75 of
    // frame 2 plus 0.25 of frame 3.
    const auto i = static_cast<std::size_t>(p);
    const double f = p - static_cast<double>(i);
    const float x0 = x[i];
    if (f == 0.0) return x0;
    std::size_t j = i + 1;
    // Interpolates across the seam: in a loop from 10 to 20, position 19.5 blends frame 19 with
    // frame 10.
    if (looping && static_cast<double>(j) >= loopEndFrame) j = static_cast<std::size_t>(std::ceil(loopStartFrame));
    double x1;
    if (j < length) {
        x1 = x[j];
    } else {
        // Past the last frame: continue the last slope.
        x1 = i > 0 ? 2.0 * x0 - x[i - 1] : x0;
    }
    return static_cast<float>((1.0 - f) * x0 + f * x1);
}

void BufferSourceRenderer::wrapIntoLoop(double offsetFrame, double ls, double le) {
    // A source starting before the loop's end enters once it reaches the loop start. One starting
    // at or after the end enters only when it moves back below that end, so with a forward rate it
    // plays on without looping.
    if (!enteredLoop_ && ((offsetFrame < le && playhead_ >= ls) || (offsetFrame >= le && playhead_ < le)))
        enteredLoop_ = true;
    if (enteredLoop_) {
        const double span = le - ls;
        // fmod covers steps that jump several turns at once: in a loop from 100 to 200, 350
        // becomes 150, and going backwards 90 becomes 190.
        if (playhead_ >= le) playhead_ = ls + std::fmod(playhead_ - ls, span);
        if (playhead_ < ls) playhead_ = le - std::fmod(ls - playhead_, span);
        // A backward jump by whole turns lands on the end, which is outside the loop: 0 in a loop
        // from 100 to 200 gives 200, then 100.
        if (playhead_ >= le) playhead_ = ls;
    }
}

// Decides for the whole stretch at once. From playhead 1000 at step 1, 100 frames reach 1102, so
// 1101 readable frames are too few and the entire stretch is silent. When playing backwards the
// furthest point is the playhead itself.
bool BufferSourceRenderer::readsUnreadable(int frames, double step) const {
    const std::size_t readable = buffer->readableFrames();
    if (readable == buffer->length()) return false;
    // A source that has played out reads nothing more: render() ends it.
    const double length = static_cast<double>(buffer->length());
    if (!loop && (playhead_ >= length || playhead_ < 0)) return false;
    if (duration >= 0 && elapsed_ >= duration * buffer->sampleRate()) return false;
    // One frame past the last one read, and its neighbour for the interpolation.
    double reach = std::max(playhead_, playhead_ + step * frames) + 2;
    if (loop) {
        double ls = 0, le = 0;
        loopBounds(ls, le);
        if (playhead_ < le) reach = std::min(reach, std::ceil(le));  // a loop reads nothing past its end
    }
    return reach > static_cast<double>(readable);
}

void BufferSourceRenderer::skipUnreadable(int from, int to, double step) {
    const int frames = to - from;
    output().zeroRange(from, to);
    // Position and elapsed time advance as in render(), so the sound is in its proper place once
    // the data is there and the duration still ends on time.
    playhead_ += step * frames;
    elapsed_ += std::abs(step) * frames;
    if (loop) {
        double ls = 0, le = 0;
        loopBounds(ls, le);
        wrapIntoLoop(std::clamp(offset, 0.0, buffer->duration()) * buffer->sampleRate(), ls, le);
    }
    buffer->noteFramesMissed(static_cast<std::size_t>(frames));
}

// Returns the frame where the source ran out, or `to` if it is still going. Each pass picks the
// cheapest way that fits: copying whole frames, interpolating a run, or making a single frame.
// Duration is measured in buffer frames, so one second of a 48000 Hz buffer at step 2 lasts 24000
// output frames.
int BufferSourceRenderer::render(int from, int to, double step) {
    AudioBus& out = output();
    const int channels = out.channels();
    const double length = static_cast<double>(buffer->length());
    const double bufferRate = buffer->sampleRate();
    const double durationFrames = duration >= 0 ? duration * bufferRate : std::numeric_limits<double>::infinity();
    const double offsetFrame = std::clamp(offset, 0.0, buffer->duration()) * bufferRate;
    double ls = 0, le = length;
    if (loop) loopBounds(ls, le);

    int n = from;
    while (n < to) {
        if (elapsed_ >= durationFrames) return n;
        if (loop) {
            wrapIntoLoop(offsetFrame, ls, le);
        } else if (playhead_ >= length || playhead_ < 0) {
            return n;
        }
        const bool looping = loop && enteredLoop_;
        if (playhead_ >= length || playhead_ < 0) {
            // A loop not yet entered, with the playhead off the buffer: silence.
            for (int c = 0; c < channels; ++c) out.channel(c)[n] = 0;
            playhead_ += step;
            elapsed_ += std::abs(step);
            ++n;
            continue;
        }
        if (step == 1.0 && playhead_ == std::floor(playhead_)) {
            // Whole frames at rate 1: copy runs up to the loop end or buffer end.
            const double limit = looping || (loop && playhead_ < le) ? le : length;
            // Rounding up includes the last frame before a fractional limit: from 98 to a loop end
            // of 100.5 the run is 3 frames, 98 to 100.
            double run = std::min<double>(to - n, std::ceil(limit - playhead_));
            run = std::min(run, std::ceil(durationFrames - elapsed_));
            const int frames = static_cast<int>(run);
            if (frames > 0) {
                const auto p = static_cast<std::size_t>(playhead_);
                for (int c = 0; c < channels; ++c) {
                    const float* played = buffer->getChannelData(static_cast<std::size_t>(c)) + p;
                    // A run this long must start at frame 0 and fill the quantum, so no other part
                    // of the output needs writing.
                    if (frames == kQuantumFrames) {
                        out.show(c, played);  // the whole quantum: the buffer's own frames
                    } else {
                        std::memcpy(out.channel(c) + n, played, sizeof(float) * static_cast<std::size_t>(frames));
                    }
                }
                playhead_ += frames;
                elapsed_ += frames;
                n += frames;
                continue;
            }
        }
        if (step > 0) {
            // Away from the loop end and the buffer end every frame has both
            // neighbours: interpolate a run without further checks.
            // (The margin covers the rounding of the fixed-point position below.)
            const double safeEnd = (looping ? le : length) - 1.0 - 1e-6;
            if (playhead_ < safeEnd) {
                double run = std::min<double>(to - n, std::ceil((safeEnd - playhead_) / step));
                run = std::min(run, std::ceil((durationFrames - elapsed_) / step));
                const int frames = static_cast<int>(run);
                if (frames > 0) {
                    // Position in 32.32 fixed point from the run's first frame.
                    constexpr double kOne = 4294967296.0;
                    const double first = std::floor(playhead_);
                    const auto base = static_cast<std::size_t>(first);
                    // The upper 32 bits count whole frames from base, the lower 32 hold the
                    // fraction. Playhead 7.25 at step 1.5 gives 0.25, 1.75 and 3.25, so frames 7,
                    // 8 and 10 with fractions 0.25, 0.75 and 0.25.
                    const auto start = static_cast<std::uint64_t>((playhead_ - first) * kOne);
                    const auto increment = static_cast<std::uint64_t>(step * kOne + 0.5);
                    for (int c = 0; c < channels; ++c) {
                        const float* x = buffer->getChannelData(static_cast<std::size_t>(c)) + base;
                        float* o = out.channel(c) + n;
                        std::uint64_t position = start;
                        for (int k = 0; k < frames; ++k) {
                            const auto i = static_cast<std::size_t>(position >> 32);
                            const float f = static_cast<float>(static_cast<std::uint32_t>(position)) * (1.0f / 4294967296.0f);
                            o[k] = x[i] + f * (x[i + 1] - x[i]);
                            position += increment;
                        }
                    }
                    // Taken from the same integer sum the samples used, so the next run continues
                    // exactly where this one stopped.
                    playhead_ = first + static_cast<double>(start + increment * static_cast<std::uint64_t>(frames)) / kOne;
                    elapsed_ += step * frames;
                    n += frames;
                    continue;
                }
            }
        }
        // Left for backward playback and for positions near a loop or buffer end; going one frame
        // at a time lets the checks at the top run before each.
        for (int c = 0; c < channels; ++c)
            out.channel(c)[n] = sampleAt(buffer->getChannelData(static_cast<std::size_t>(c)), playhead_, ls, le, looping);
        playhead_ += step;
        elapsed_ += std::abs(step);
        ++n;
    }
    return to;
}

// Refuses before changing anything, so process() can fall back to render() from the same state.
bool BufferSourceRenderer::showWholeQuantum() {
    // At rate 1, clear of the loop, the buffer's end and the duration:
    // what render() would copy, shown without its checks.
    const double ahead = playhead_ + kQuantumFrames;
    // Also bounds the playhead for the integer cast on the next line, which tests for a whole
    // frame.
    if (loop || playhead_ < 0 || ahead > static_cast<double>(buffer->length())) return false;
    if (playhead_ != static_cast<double>(static_cast<std::int64_t>(playhead_))) return false;
    if (duration >= 0 && elapsed_ + kQuantumFrames > duration * buffer->sampleRate()) return false;
    AudioBus& out = output();
    const auto p = static_cast<std::size_t>(playhead_);
    for (int c = 0; c < out.channels(); ++c) out.show(c, buffer->getChannelData(static_cast<std::size_t>(c)) + p);
    playhead_ = ahead;
    elapsed_ += kQuantumFrames;
    return true;
}

void BufferSourceRenderer::process(const QuantumInfo& q, const AudioBus*) {
    AudioBus& out = output();
    // Ends what show() set up in an earlier quantum before this one writes to the bus.
    out.unshow();
    out.setChannels(buffer ? static_cast<int>(std::min<std::size_t>(buffer->numberOfChannels(), kMaxChannels)) : 1);
    const std::int64_t q0 = q.frame0;
    const std::int64_t qEnd = q0 + kQuantumFrames;
    // Without a buffer the source stays silent but does not end until its stop frame is reached.
    if (stopFrame <= startFrame || stopFrame <= q0 || !buffer) {
        out.zero();
        if (stopFrame <= qEnd) ended_ = true;
        return;
    }
    // With q0 at 1280, a start at 1300 gives from = 20 and a stop at 1350 gives to = 70; the
    // output outside that range is zeroed.
    const int from = static_cast<int>(std::max<std::int64_t>(startFrame - q0, 0));
    const int to = static_cast<int>(std::min(stopFrame, qEnd) - q0);
    out.zeroRange(0, from);
    if (!begun_) {
        // Done once, so a later change of offset does not move a playing source. An offset past
        // the end is clamped to it, and without a loop the source then ends at once.
        playhead_ = std::clamp(offset, 0.0, buffer->duration()) * buffer->sampleRate();
        elapsed_ = 0;
        begun_ = true;
    }
    // Fixed for the whole quantum. At rate 1, a 44100 Hz buffer in a 48000 Hz context advances
    // 0.91875 frames per output frame.
    const double step = playbackRate.computeAt(q0) * buffer->sampleRate() / q.sampleRate;
    if (readsUnreadable(to - from, step)) {
        // The writer has not got this far yet: silence, and the playhead moves
        // on as if it had played.
        skipUnreadable(from, to, step);
        out.zeroRange(to, kQuantumFrames);
        if (stopFrame <= qEnd) ended_ = true;
        return;
    }
    const bool whole = step == 1.0 && from == 0 && to == kQuantumFrames;
    const int stoppedAt = whole && showWholeQuantum() ? to : render(from, to, step);
    out.zeroRange(stoppedAt, kQuantumFrames);
    // A source that runs out exactly at `to` is not seen as ended here; the next quantum finds
    // nothing to play and ends it.
    if (stoppedAt < to || stopFrame <= qEnd) ended_ = true;
}

// The base class takes ownership of the renderer first, so renderer_ can refer to it and
// playbackRate_ to the parameter inside it.
AudioBufferSourceNode::AudioBufferSourceNode(std::shared_ptr<ContextCore> core)
    : AudioNode(core, std::make_unique<BufferSourceRenderer>(core->sampleRate()), 0, 1, true),
      renderer_(static_cast<BufferSourceRenderer&>(*record().renderer)),
      playbackRate_(*core, renderer_.playbackRate, 1.0f, -kMaxRate, kMaxRate) {}

void AudioBufferSourceNode::setBuffer(std::shared_ptr<AudioBuffer> buffer) {
    // Passing null is ignored and does not clear a buffer already set.
    if (buffer && buffer_) throw InvalidStateError("the buffer of a source can be set only once");
    if (!buffer) return;
    buffer_ = buffer;
    commands::setSourceBuffer(core(), renderer_, std::move(buffer));
}

void AudioBufferSourceNode::setLoop(bool loop) {
    loop_ = loop;
    commands::setSourceLoop(core(), renderer_, loop);
}

void AudioBufferSourceNode::setLoopStart(double seconds) {
    loopStart_ = seconds;
    commands::setSourceLoopStart(core(), renderer_, seconds);
}

void AudioBufferSourceNode::setLoopEnd(double seconds) {
    loopEnd_ = seconds;
    commands::setSourceLoopEnd(core(), renderer_, seconds);
}

void AudioBufferSourceNode::start(double when, double offset, std::optional<double> duration) {
    // The checks come before any change, so a start() rejected for its arguments can be tried
    // again.
    if (started_) throw InvalidStateError("start called twice");
    if (!std::isfinite(when) || when < 0) throw RangeError("start: when must be finite and not negative");
    if (!std::isfinite(offset) || offset < 0) throw RangeError("start: offset must be finite and not negative");
    if (duration && (!std::isfinite(*duration) || *duration < 0))
        throw RangeError("start: duration must be finite and not negative");
    started_ = true;
    record().started = true;
    core().flush();
    const std::int64_t frame = timeToFrame(when, core().sampleRate());
    // A negative length stands for no duration: the renderer applies a limit only from 0 upwards.
    const double length = duration.value_or(-1.0);
    commands::startSource(core(), renderer_, frame, offset, length);
}

void AudioBufferSourceNode::stop(double when) {
    if (!started_) throw InvalidStateError("stop called before start");
    if (!std::isfinite(when) || when < 0) throw RangeError("stop: when must be finite and not negative");
    // Stopping an ended source does nothing, though bad times are still rejected above. Until then
    // stop() may be repeated, and each call sends a new stop frame.
    if (record().ended) return;
    stopTime_ = when;
    const std::int64_t frame = timeToFrame(when, core().sampleRate());
    commands::stopSource(core(), renderer_, frame);
}

void AudioBufferSourceNode::setOnEnded(std::function<void()> callback) { record().onEnded = std::move(callback); }

}  // namespace norv::engine
