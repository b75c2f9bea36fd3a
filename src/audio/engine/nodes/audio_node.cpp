/*
 * Ties a control-side handle to a record in the context core. The constructors obtain the record,
 * connect and disconnect check their arguments before handing the graph change to the core, and
 * the destructor gives the handle back. Each node shares ownership of the core, so its record
 * pointer is never used after the core is gone.
 */
#include "audio/engine/nodes/audio_node.h"

#include "audio/engine/render/context_core.h"
#include "audio/engine/errors.h"

namespace norv::engine {

AudioNode::AudioNode(std::shared_ptr<ContextCore> core, std::unique_ptr<NodeRenderer> renderer, unsigned inputs,
                     unsigned outputs, bool isSource)
    : core_(std::move(core)), record_(nullptr), inputs_(inputs), outputs_(outputs) {
    // The parameter `core` has been moved from by now, so only core_ can be used here.
    record_ = core_->add(std::move(renderer), isSource);
}

AudioNode::AudioNode(std::shared_ptr<ContextCore> core, NodeRecord* existing, unsigned inputs, unsigned outputs)
    : core_(std::move(core)), record_(existing), inputs_(inputs), outputs_(outputs) {}

AudioNode::~AudioNode() {
    // The destination's record was made by the core, not added by a node, so it is not dropped
    // here.
    if (record_ && !record_->isDestination) core_->dropHandle(record_);
}

int AudioNode::channelCount() const { return record_->renderer->channelCount(); }

void AudioNode::connect(const std::shared_ptr<AudioNode>& destination) {
    if (!destination) throw InvalidAccessError("connect: no destination node");
    if (destination->core_ != core_) throw InvalidAccessError("connect: node belongs to another context");
    if (outputs_ == 0) throw IndexSizeError("connect: node has no output");
    if (destination->inputs_ == 0) throw IndexSizeError("connect: destination has no input");
    // Duplicate connections and cycles are not checked above; they are left to the core.
    core_->connect(record_, destination->record_);
}

void AudioNode::disconnect() { core_->disconnect(record_, nullptr); }

void AudioNode::disconnect(const std::shared_ptr<AudioNode>& destination) {
    if (!destination || !core_->disconnect(record_, destination->record_))
        throw InvalidAccessError("disconnect: not connected to that node");
}

}  // namespace norv::engine
