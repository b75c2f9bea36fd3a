/*
 * Convolves the input with an impulse prepared in advance. setBuffer() validates the impulse,
 * builds one convolver per path and hands the finished kernel to the renderer by command;
 * process() then picks paths by impulse and input channel counts and applies the scale to the
 * result. After the input stops, the renderer feeds silence to the same convolvers until tailEnd_,
 * so the sound they still hold rings out.
 */
#include "audio/engine/nodes/convolver_node.h"
#include "audio/engine/commands.h"

#include <cmath>
#include <cstring>

#include "audio/engine/render/context_core.h"
#include "audio/engine/errors.h"

namespace norv::engine {

namespace {

constexpr double kMinPower = 0.000125;
constexpr double kGainCalibration = 0.00125;
constexpr double kGainCalibrationRate = 44100.0;

void addInto(float* out, const float* in) {
    for (int i = 0; i < kQuantumFrames; ++i) out[i] += in[i];
}

}  // namespace

float convolverNormalizationScale(const AudioBuffer& impulse) {
    const std::size_t channels = impulse.numberOfChannels();
    const std::size_t length = impulse.length();
    double sum = 0;
    for (std::size_t c = 0; c < channels; ++c) {
        const float* h = impulse.getChannelData(c);
        for (std::size_t i = 0; i < length; ++i) sum += static_cast<double>(h[i]) * h[i];
    }
    // RMS over the samples of all channels together, not per channel, so the balance between
    // channels is kept.
    double power = std::sqrt(sum / static_cast<double>(channels * length));
    // An empty impulse gives 0/0, which is NaN, and a silent one gives 0; both take the floor. At
    // 44100 Hz the scale then becomes 8000 * 0.00125 = 10, its upper limit at that rate.
    if (!std::isfinite(power) || power < kMinPower) power = kMinPower;
    double scale = (1.0 / power) * kGainCalibration * (kGainCalibrationRate / impulse.sampleRate());
    if (channels == 4) scale *= 0.5;
    return static_cast<float>(scale);
}

void ConvolverRenderer::process(const QuantumInfo& q, const AudioBus* input) {
    AudioBus& out = output();
    if (!kernel) {
        out.setChannels(1);
        return out.zero();
    }
    const ConvolverKernel& k = *kernel;
    // The last input frame can sound for the impulse's length past the end of this quantum. Each
    // quantum with input moves the end on, and wantsToRun() compares against it.
    if (input) tailEnd_ = q.frame0 + kQuantumFrames + static_cast<std::int64_t>(k.impulseLength);
    // Without input (the tail), keep the channel layout of the last input.
    const bool monoIn = input ? input->channels() == 1 : out.channels() == 1;
    // Scratch: channels 0 and 1 hold partial sums, channel 2 silence for the tail.
    scratch_.setChannels(3);
    if (!input) std::memset(scratch_.channel(2), 0, sizeof(float) * kQuantumFrames);
    // The tail reads zeros from the scratch channel, and a mono input serves as both left and
    // right.
    const float* inL = input ? input->channel(0) : scratch_.channel(2);
    const float* inR = input && !monoIn ? input->channel(1) : inL;

    // Both paths hold the same impulse here, so for mono input one convolution is enough and the
    // output stays mono.
    if (k.impulseChannels == 1 && monoIn) {
        out.setChannels(1);
        k.paths[0]->process(inL, out.channel(0));
    } else if (k.impulseChannels == 4) {
        // Left out is L*h0 + R*h2, right out is L*h1 + R*h3. The right input's parts go to scratch
        // first so that they can be added to the left input's parts instead of replacing them.
        out.setChannels(2);
        k.paths[0]->process(inL, out.channel(0));
        k.paths[1]->process(inL, out.channel(1));
        k.paths[2]->process(inR, scratch_.channel(0));
        k.paths[3]->process(inR, scratch_.channel(1));
        addInto(out.channel(0), scratch_.channel(0));
        addInto(out.channel(1), scratch_.channel(1));
    } else {
        // Taken by a two-channel impulse with any input, and by a one-channel impulse with stereo
        // input, whose two paths carry equal impulses but separate signals.
        out.setChannels(2);
        k.paths[0]->process(inL, out.channel(0));
        k.paths[1]->process(inR, out.channel(1));
    }
    if (k.scale != 1.0f)
        for (int c = 0; c < out.channels(); ++c)
            for (int i = 0; i < kQuantumFrames; ++i) out.channel(c)[i] *= k.scale;
}

ConvolverNode::ConvolverNode(std::shared_ptr<ContextCore> core)
    : AudioNode(core, std::make_unique<ConvolverRenderer>(), 1, 1),
      renderer_(static_cast<ConvolverRenderer&>(*record().renderer)) {}

void ConvolverNode::setBuffer(std::shared_ptr<AudioBuffer> impulse) {
    // Stays null for a null impulse, which later puts process() on its silent branch. The checks
    // throw before any member changes, so a rejected impulse leaves the previous one working.
    std::unique_ptr<ConvolverKernel> kernel;
    if (impulse) {
        const std::size_t channels = impulse->numberOfChannels();
        if (channels != 1 && channels != 2 && channels != 4)
            throw NotSupportedError("convolver impulse must have 1, 2 or 4 channels");
        if (impulse->sampleRate() != core().sampleRate())
            throw NotSupportedError("convolver impulse must have the context's sample rate");
        kernel = std::make_unique<ConvolverKernel>();
        kernel->impulseChannels = channels;
        kernel->impulseLength = impulse->length();
        kernel->scale = normalize_ ? convolverNormalizationScale(*impulse) : 1.0f;
        // One channel becomes two paths so that left and right each have their own convolver
        // state; two and four channels map one to one.
        const std::size_t pathCount = channels == 1 ? 2 : channels;
        for (std::size_t p = 0; p < pathCount; ++p) {
            const float* h = impulse->getChannelData(channels == 1 ? 0 : p);
            kernel->paths.push_back(std::make_unique<PartitionedConvolver>(h, impulse->length(), kQuantumFrames));
        }
    }
    buffer_ = std::move(impulse);
    commands::setConvolverKernel(core(), renderer_, std::move(kernel));
}

}  // namespace norv::engine
