/*
 * Pans mono or stereo input into two channels with cosine and sine gains taken from the pan
 * parameter. process() writes its output at once. processForOneConsumer() only notes the input and
 * the pan values and sets outputUnwritten; the samples then come from addUnwrittenOutput(),
 * straight into the consumer's mix, or from writeOutput(), into the output bus. These steps share
 * input_, constant_ and values_, so the input must keep its samples until one of them has run. The
 * node at the end owns no rendering state and only ties the parameter to its renderer.
 */
#include "audio/engine/nodes/stereo_panner_node.h"

#include <cmath>
#include <numbers>

#include "audio/engine/render/context_core.h"
#include "audio/engine/render/quantum_math.h"

namespace norv::engine {

namespace {

// Mono input: x = (pan + 1) / 2, L = cos(x·π/2), R = sin(x·π/2).
double monoAngle(double pan) { return (pan + 1.0) * 0.5 * std::numbers::pi * 0.5; }

// Stereo input: the far side's signal is folded into the near side.
double stereoAngle(double pan) { return (pan <= 0 ? pan + 1.0 : pan) * std::numbers::pi * 0.5; }

// Gains stay double here and the product is narrowed once. At pan 0 the angle is π/4, so both
// sides get about 0.707 of the input.
void panMono(const float* in, float* l, float* r, int i, StereoPannerRenderer::PanGains g) {
    l[i] = static_cast<float>(in[i] * g.left);
    r[i] = static_cast<float>(in[i] * g.right);
}

void panStereo(const float* inL, const float* inR, float* l, float* r, int i, double pan,
               StereoPannerRenderer::PanGains g) {
    // Pan 0 must fall on the same side here as in stereoAngle(). There the angle is π/2, so left
    // gains nothing from the right (cosine 0) and right keeps all of itself (sine 1): a centred
    // pan passes the input through. At pan -0.5 the angle is π/4: left = inL + 0.707·inR, right =
    // 0.707·inR.
    if (pan <= 0) {
        l[i] = static_cast<float>(inL[i] + inR[i] * g.left);
        r[i] = static_cast<float>(inR[i] * g.right);
    } else {
        l[i] = static_cast<float>(inL[i] * g.left);
        r[i] = static_cast<float>(inR[i] + inL[i] * g.right);
    }
}

// Into a mono mix, as a panned stereo frame is mixed down: half its left,
// then half its right.
void addPannedMonoDown(const float* __restrict in, float gl, float gr, float* __restrict mix) {
#pragma GCC unroll 4
    // Float addition is not associative: the brackets keep the order in which mixInto() adds a
    // stereo bus to a mono one, left before right.
    for (int i = 0; i < kQuantumFrames; ++i) mix[i] = (mix[i] + 0.5f * (in[i] * gl)) + 0.5f * (in[i] * gr);
}

// Left = inL + inR·near, right = inR·far, mixed down.
void addFoldedDown(const float* __restrict inL, const float* __restrict inR, float near, float far,
                   float* __restrict mix) {
#pragma GCC unroll 4
    for (int i = 0; i < kQuantumFrames; ++i)
        mix[i] = (mix[i] + 0.5f * (inL[i] + inR[i] * near)) + 0.5f * (inR[i] * far);
}

// Left = inL·near, right = inR + inL·far, mixed down.
void addFoldedDownMirrored(const float* __restrict inL, const float* __restrict inR, float near, float far,
                           float* __restrict mix) {
#pragma GCC unroll 4
    for (int i = 0; i < kQuantumFrames; ++i)
        mix[i] = (mix[i] + 0.5f * (inL[i] * near)) + 0.5f * (inR[i] + inL[i] * far);
}

// mix += kept + added·gain
void addFolded(const float* __restrict kept, const float* __restrict added, float* __restrict mix, float gain) {
#pragma GCC unroll 4
    for (int i = 0; i < kQuantumFrames; ++i) mix[i] += kept[i] + added[i] * gain;
}

}  // namespace

// With at most two channels under ClampedMax, a six-channel connection arrives as stereo and a
// mono one stays mono, so the rendering code handles just those two layouts.
StereoPannerRenderer::StereoPannerRenderer(double sampleRate)
    : NodeRenderer(2, ChannelCountMode::ClampedMax), pan(0.0f, -1.0f, 1.0f, sampleRate) {}

StereoPannerRenderer::PanGains StereoPannerRenderer::gainsAt(double angle) {
    // An exact comparison is enough, as a steady pan yields the same angle each time. The starting
    // pair, angle 0 with gains 1 and 0, is already a correct entry, so the first call needs no
    // special case.
    if (angle != lastAngle_) {
        lastAngle_ = angle;
        lastGains_ = {std::cos(angle), std::sin(angle)};
    }
    return lastGains_;
}

void StereoPannerRenderer::process(const QuantumInfo& q, const AudioBus* input) {
    AudioBus& out = output();
    // Comes before zero(), which clears only as many channels as the bus has set.
    out.setChannels(2);
    outputUnwritten = false;
    if (!input) return out.zero();
    input_ = input;
    constant_ = pan.compute(q.frame0, values_);
    writeOutput();
}

// Puts the work off: after this the output bus has its channel count but not yet its samples.
void StereoPannerRenderer::processForOneConsumer(const QuantumInfo& q, const AudioBus* input) {
    // Silence is not put off: process() zeroes the bus and leaves outputUnwritten false.
    if (!input) return process(q, input);
    output().setChannels(2);
    input_ = input;
    constant_ = pan.compute(q.frame0, values_);
    outputUnwritten = true;
}

// Needs input_, constant_ and values_ as set for the current quantum by one of the two process
// methods.
void StereoPannerRenderer::writeOutput() {
    AudioBus& out = output();
    float* l = out.channel(0);
    float* r = out.channel(1);
    if (input_->channels() == 1) {
        const float* in = input_->channel(0);
        // With constant_ set, the first value stands for the whole quantum, and the gains are
        // worked out once.
        if (constant_) {
            const PanGains g = gainsAt(monoAngle(values_[0]));
            const auto gl = static_cast<float>(g.left), gr = static_cast<float>(g.right);
            scaleQuantum(in, l, gl);
            scaleQuantum(in, r, gr);
        } else {
            // A moving pan asks for gains frame by frame; neighbouring frames with equal values
            // still reuse the cached pair.
            for (int i = 0; i < kQuantumFrames; ++i) panMono(in, l, r, i, gainsAt(monoAngle(values_[i])));
        }
        return;
    }
    const float* inL = input_->channel(0);
    const float* inR = input_->channel(1);
    if (constant_) {
        const PanGains g = gainsAt(stereoAngle(values_[0]));
        const auto near = static_cast<float>(g.left), far = static_cast<float>(g.right);
        if (values_[0] <= 0) {
            addScaledQuantum(inL, inR, l, near);
            scaleQuantum(inR, r, far);
        } else {
            scaleQuantum(inL, l, near);
            addScaledQuantum(inR, inL, r, far);
        }
    } else {
        for (int i = 0; i < kQuantumFrames; ++i)
            panStereo(inL, inR, l, r, i, values_[i], gainsAt(stereoAngle(values_[i])));
    }
}

bool StereoPannerRenderer::addUnwrittenOutput(AudioBus& mix) {
    // A steady pan into a mono or stereo mix, each frame panned as writeOutput() would.
    if (!constant_ || mix.channels() > 2) return false;
    const bool mono = mix.channels() == 1;
    float* m0 = mix.channel(0);
    float* m1 = mono ? nullptr : mix.channel(1);
    if (input_->channels() == 1) {
        const PanGains g = gainsAt(monoAngle(values_[0]));
        const auto gl = static_cast<float>(g.left), gr = static_cast<float>(g.right);
        const float* in = input_->channel(0);
        if (mono) {
            addPannedMonoDown(in, gl, gr, m0);
        } else {
            addTimesQuantum(in, m0, gl);
            addTimesQuantum(in, m1, gr);
        }
    } else {
        const PanGains g = gainsAt(stereoAngle(values_[0]));
        const auto near = static_cast<float>(g.left), far = static_cast<float>(g.right);
        const float* inL = input_->channel(0);
        const float* inR = input_->channel(1);
        // Towards the left the right side is folded into the left, and the other way round.
        if (values_[0] <= 0) {
            if (mono) {
                addFoldedDown(inL, inR, near, far, m0);
            } else {
                addFolded(inL, inR, m0, near);
                addTimesQuantum(inR, m1, far);
            }
        } else if (mono) {
            addFoldedDownMirrored(inL, inR, near, far, m0);
        } else {
            addTimesQuantum(inL, m0, near);
            addFolded(inR, inL, m1, far);
        }
    }
    // The samples now exist in the mix alone; the output bus was not filled, so it must not be
    // read for this quantum.
    outputUnwritten = false;
    return true;
}

StereoPannerNode::StereoPannerNode(std::shared_ptr<ContextCore> core)
    : AudioNode(core, std::make_unique<StereoPannerRenderer>(core->sampleRate()), 1, 1),
      renderer_(static_cast<StereoPannerRenderer&>(*record().renderer)),
      pan_(*core, renderer_.pan, 0.0f, -1.0f, 1.0f) {}

}  // namespace norv::engine
