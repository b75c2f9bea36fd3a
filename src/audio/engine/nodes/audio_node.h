#pragma once
// Control side of a node, held by the program through std::shared_ptr.
// Dropping the last reference does not silence the node: it lives on in the
// graph while it can still sound, and is freed on the control thread after.
#include <memory>

namespace norv::engine {

class ContextCore;
class NodeRecord;
class NodeRenderer;

class AudioNode {
public:
    virtual ~AudioNode();
    AudioNode(const AudioNode&) = delete;
    AudioNode& operator=(const AudioNode&) = delete;

    // Connects this node's output to `destination`'s input; connecting twice
    // is a no-op. Throws InvalidAccessError across contexts or for a cycle,
    // IndexSizeError when `destination` has no input.
    void connect(const std::shared_ptr<AudioNode>& destination);
    // Removes every outgoing connection.
    void disconnect();
    // Removes the connection to `destination`; InvalidAccessError if none.
    void disconnect(const std::shared_ptr<AudioNode>& destination);

    unsigned numberOfInputs() const { return inputs_; }
    unsigned numberOfOutputs() const { return outputs_; }
    int channelCount() const;

protected:
    AudioNode(std::shared_ptr<ContextCore> core, std::unique_ptr<NodeRenderer> renderer, unsigned inputs,
              unsigned outputs, bool isSource = false);
    // Fronts a record the core made itself (the destination).
    AudioNode(std::shared_ptr<ContextCore> core, NodeRecord* existing, unsigned inputs, unsigned outputs);

    ContextCore& core() const { return *core_; }
    NodeRecord& record() const { return *record_; }

private:
    std::shared_ptr<ContextCore> core_;
    NodeRecord* record_;
    unsigned inputs_, outputs_;
};

}  // namespace norv::engine
