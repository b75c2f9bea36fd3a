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

void panMono(const float* in, float* l, float* r, int i, StereoPannerRenderer::PanGains g) {
    l[i] = static_cast<float>(in[i] * g.left);
    r[i] = static_cast<float>(in[i] * g.right);
}

void panStereo(const float* inL, const float* inR, float* l, float* r, int i, double pan,
               StereoPannerRenderer::PanGains g) {
    if (pan <= 0) {
        l[i] = static_cast<float>(inL[i] + inR[i] * g.left);
        r[i] = static_cast<float>(inR[i] * g.right);
    } else {
        l[i] = static_cast<float>(inL[i] * g.left);
        r[i] = static_cast<float>(inR[i] + inL[i] * g.right);
    }
}

}  // namespace

StereoPannerRenderer::StereoPannerRenderer(double sampleRate)
    : NodeRenderer(2, ChannelCountMode::ClampedMax), pan(0.0f, -1.0f, 1.0f, sampleRate) {}

StereoPannerRenderer::PanGains StereoPannerRenderer::gainsAt(double angle) {
    if (angle != lastAngle_) {
        lastAngle_ = angle;
        lastGains_ = {std::cos(angle), std::sin(angle)};
    }
    return lastGains_;
}

void StereoPannerRenderer::process(const QuantumInfo& q, const AudioBus* input) {
    AudioBus& out = output();
    out.setChannels(2);
    if (!input) return out.zero();
    float* l = out.channel(0);
    float* r = out.channel(1);
    const bool constant = pan.compute(q.frame0, values_);
    if (input->channels() == 1) {
        const float* in = input->channel(0);
        if (constant) {
            const PanGains g = gainsAt(monoAngle(values_[0]));
            const auto gl = static_cast<float>(g.left), gr = static_cast<float>(g.right);
            scaleQuantum(in, l, gl);
            scaleQuantum(in, r, gr);
        } else {
            for (int i = 0; i < kQuantumFrames; ++i) panMono(in, l, r, i, gainsAt(monoAngle(values_[i])));
        }
        return;
    }
    const float* inL = input->channel(0);
    const float* inR = input->channel(1);
    if (constant) {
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

StereoPannerNode::StereoPannerNode(std::shared_ptr<ContextCore> core)
    : AudioNode(core, std::make_unique<StereoPannerRenderer>(core->sampleRate()), 1, 1),
      renderer_(static_cast<StereoPannerRenderer&>(*record().renderer)),
      pan_(*core, renderer_.pan, 0.0f, -1.0f, 1.0f) {}

}  // namespace norv::engine
