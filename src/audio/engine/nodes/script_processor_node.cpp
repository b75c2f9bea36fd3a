/*
 * Copies a node's input into fixed-size blocks while rendering and passes each full block to a
 * callback on the control thread. The node's constructor fills a pool of blocks, and raw pointers
 * to them then circulate: the renderer pops one, fills it quantum by quantum and posts it, and the
 * capture handler runs the callback and pushes it back. A block has one user at a time, so its
 * samples need no lock.
 */
#include "audio/engine/nodes/script_processor_node.h"

#include <algorithm>
#include <cstring>

#include "audio/engine/render/context_core.h"
#include "audio/engine/errors.h"

namespace norv::engine {

namespace {

// About five seconds of blocks at 48 kHz: the control thread may stall that
// long before a block would be lost.
std::size_t poolBlocksFor(std::size_t bufferSize) { return std::max<std::size_t>(8, 240000 / bufferSize + 1); }

std::size_t checkedBufferSize(std::size_t size, unsigned inputs, unsigned outputs) {
    if (size == 0) size = 4096;
    // A power of two shares no bit with the number below it: 512 & 511 is 0, while 384 & 383 is
    // 256 and is rejected.
    if (size < 256 || size > 16384 || (size & (size - 1)) != 0)
        throw IndexSizeError("script processor buffer size must be a power of two from 256 to 16384");
    if ((inputs == 0 && outputs == 0) || inputs > static_cast<unsigned>(kMaxChannels) ||
        outputs > static_cast<unsigned>(kMaxChannels))
        throw IndexSizeError("script processor channel counts out of range");
    return size;
}

// At least one channel is made even for zero inputs, matching the renderer's own minimum. The
// channel pointers are stored so that rendering writes samples without going through the buffer
// object.
std::unique_ptr<CaptureBlock> makeBlock(int channels, std::size_t frames, double rate) {
    auto block = std::make_unique<CaptureBlock>();
    block->buffer = AudioBuffer::create(static_cast<std::size_t>(std::max(channels, 1)), frames, rate);
    for (std::size_t c = 0; c < block->buffer->numberOfChannels(); ++c)
        block->channels[c] = block->buffer->getChannelData(c);
    return block;
}

}  // namespace

ScriptProcessorRenderer::ScriptProcessorRenderer(int inputChannels, int outputChannels, std::size_t bufferSize,
                                                 std::size_t poolBlocks)
    : NodeRenderer(std::max(inputChannels, 1), ChannelCountMode::Explicit), outputChannels_(outputChannels),
      bufferSize_(bufferSize), free_(poolBlocks + 1) {}

ScriptProcessorRenderer::~ScriptProcessorRenderer() = default;

void ScriptProcessorRenderer::addBlock(std::unique_ptr<CaptureBlock> block) {
    // The queue carries a bare pointer; pool_ keeps ownership for the renderer's lifetime,
    // wherever the block currently is.
    free_.push(block.get());
    pool_.push_back(std::move(block));
}

void ScriptProcessorRenderer::process(const QuantumInfo& q, const AudioBus* input) {
    AudioBus& out = output();
    out.setChannels(std::max(outputChannels_, 1));
    out.zero();
    if (!current_) {
        auto next = free_.pop();
        if (!next) return;  // every block is still with the control thread
        current_ = *next;
        filled_ = 0;
    }
    for (int c = 0; c < channelCount_; ++c) {
        float* to = current_->channels[c] + filled_;
        if (input) {
            std::memcpy(to, input->channel(c), sizeof(float) * kQuantumFrames);
        } else {
            // A recycled block still holds old samples, so missing input must be written as
            // silence.
            std::memset(to, 0, sizeof(float) * kQuantumFrames);
        }
    }
    filled_ += kQuantumFrames;
    if (filled_ < bufferSize_) return;
    // The time is one whole buffer after the block's end. With 256 frames starting at frame 0, the
    // second quantum gives end = 256 and a time of 512 / sampleRate.
    const std::int64_t end = q.frame0 + kQuantumFrames;
    const double playbackTime = static_cast<double>(end + static_cast<std::int64_t>(bufferSize_)) / q.sampleRate;
    if (q.state->post(ReturnItem{ReturnItem::Kind::CaptureBlock, nullptr, this, current_, playbackTime})) {
        // The posted block now belongs to the control thread; the next quantum pops another and
        // restarts filled_.
        current_ = nullptr;
    } else {
        filled_ = 0;  // the control thread has not collected anything for a long time: reuse the block
    }
}

ScriptProcessorNode::ScriptProcessorNode(std::shared_ptr<ContextCore> core, std::size_t bufferSize,
                                         unsigned inputChannels, unsigned outputChannels)
    : AudioNode(core,
                std::make_unique<ScriptProcessorRenderer>(
                    static_cast<int>(inputChannels), static_cast<int>(outputChannels),
                    checkedBufferSize(bufferSize, inputChannels, outputChannels),
                    poolBlocksFor(checkedBufferSize(bufferSize, inputChannels, outputChannels))),
                1, 1),
      renderer_(static_cast<ScriptProcessorRenderer&>(*record().renderer)),
      bufferSize_(checkedBufferSize(bufferSize, inputChannels, outputChannels)),
      callback_(std::make_shared<std::function<void(const AudioProcessingEvent&)>>()) {
    const double rate = core->sampleRate();
    const int channels = renderer_.channelCount();
    for (std::size_t i = 0; i < poolBlocksFor(bufferSize_); ++i)
        renderer_.addBlock(makeBlock(channels, bufferSize_, rate));
    // The handler shares the callback holder instead of pointing at the node, so it sees later
    // replacements and can outlive the handle.
    record().onCaptureBlock = [callback = callback_, &renderer = renderer_, size = bufferSize_,
                               rate](const ReturnItem& item) {
        auto* block = static_cast<CaptureBlock*>(item.block);
        // The temporary event releases its reference when this statement ends, so a count above
        // one below means the callback kept the buffer.
        if (*callback) (*callback)(AudioProcessingEvent{block->buffer, item.time});
        // A block the callback kept is replaced, so recycling never overwrites it.
        if (block->buffer.use_count() > 1) {
            block->buffer = AudioBuffer::create(block->buffer->numberOfChannels(), size, rate);
            for (std::size_t c = 0; c < block->buffer->numberOfChannels(); ++c)
                block->channels[c] = block->buffer->getChannelData(c);
        }
        renderer.freeBlocks().push(block);
    };
}

// Replaces the function inside the shared holder. With an empty one, blocks are still recycled but
// not delivered.
void ScriptProcessorNode::setOnAudioProcess(std::function<void(const AudioProcessingEvent&)> callback) {
    *callback_ = std::move(callback);
}

}  // namespace norv::engine
