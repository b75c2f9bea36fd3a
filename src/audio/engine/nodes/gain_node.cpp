/*
 * Scales the input by the gain, either at once or when the consumer mixes it. process() writes the
 * output directly. processForOneConsumer() only records the scaling in scale_;
 * addUnwrittenOutput() then adds it straight into the consumer's mix, or writeOutput() writes it
 * out if that was refused.
 */
#include "audio/engine/nodes/gain_node.h"

#include "audio/engine/render/context_core.h"

namespace norv::engine {

namespace {
constexpr float kLargest = 3.4028235e38f;

PendingScale::Gains gainsOf(bool constant) {
    return constant ? PendingScale::Gains::Constant : PendingScale::Gains::PerFrame;
}
}  // namespace

GainRenderer::GainRenderer(double sampleRate)
    : NodeRenderer(2, ChannelCountMode::Max), gain(1.0f, -kLargest, kLargest, sampleRate) {}

void GainRenderer::process(const QuantumInfo& q, const AudioBus* input) {
    // Clears a flag that an earlier deferred quantum may have left raised, or writtenOutput()
    // would overwrite this output with the old scaling.
    outputUnwritten = false;
    AudioBus& out = output();
    if (!input) {
        out.setChannels(1);
        return out.zero();
    }
    PendingScale{input, values_, gainsOf(gain.compute(q.frame0, values_))}.writeTo(out);
}

void GainRenderer::processForOneConsumer(const QuantumInfo& q, const AudioBus* input) {
    if (!input) return process(q, input);
    output().setChannels(input->channels());
    scale_ = {input, values_, PendingScale::Gains::Line};
    // When the gain does not form a line this quantum, values_ is filled and the kind is corrected
    // to match.
    if (!gain.computeLine(q.frame0, scale_.first, scale_.step)) scale_.kind = gainsOf(gain.compute(q.frame0, values_));
    outputUnwritten = true;
}

bool GainRenderer::addUnwrittenOutput(AudioBus& mix) {
    // Refusing leaves the flag raised, so writtenOutput() can still produce the samples.
    if (mix.channels() != output().channels()) return false;
    scale_.addTo(mix);
    outputUnwritten = false;
    return true;
}

void GainRenderer::writeOutput() { scale_.writeTo(output()); }

GainNode::GainNode(std::shared_ptr<ContextCore> core)
    : AudioNode(core, std::make_unique<GainRenderer>(core->sampleRate()), 1, 1),
      renderer_(static_cast<GainRenderer&>(*record().renderer)),
      gain_(*core, renderer_.gain, 1.0f, -kLargest, kLargest) {}

}  // namespace norv::engine
