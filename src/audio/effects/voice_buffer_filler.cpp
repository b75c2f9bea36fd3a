#include "audio/effects/voice_buffer_filler.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <thread>

#include "audio/engine/audio_buffer.h"
#include "audio/engine/engine_log.h"

namespace norv {

namespace {

// Frames the worker adds to one buffer before it turns to the next: a few
// hundred microseconds of work, a few seconds of sound at the least.
constexpr std::size_t kFillBlock = 32768;

struct Filling {
    std::shared_ptr<engine::AudioBuffer> buffer;
    std::unique_ptr<ChainInBlocks> chain;
};

class Filler {
public:
    ~Filler() {
        {
            const std::lock_guard held(lock_);
            stopping_ = true;
        }
        changed_.notify_all();
        if (worker_.joinable()) worker_.join();
    }

    void add(Filling filling) {
        {
            const std::lock_guard held(lock_);
            pending_.push_back(std::move(filling));
            if (!worker_.joinable()) worker_ = std::thread([this] { run(); });
        }
        changed_.notify_all();
    }

    void waitUntilIdle() {
        std::unique_lock held(lock_);
        changed_.wait(held, [this] { return pending_.empty() && !busy_; });
    }

private:
    // Takes the buffers in turn, a block each, without holding the lock
    // while the block is computed.
    void run() {
        std::unique_lock held(lock_);
        while (true) {
            changed_.wait(held, [this] { return stopping_ || !pending_.empty(); });
            if (stopping_) return;
            Filling filling = std::move(pending_.front());
            pending_.pop_front();
            busy_ = true;
            held.unlock();
            const bool more = fillSome(filling);
            if (!more) finish(filling);
            held.lock();
            busy_ = false;
            if (more) pending_.push_back(std::move(filling));
            changed_.notify_all();
        }
    }

    // One block more; false when the buffer is done with.
    static bool fillSome(Filling& f) {
        if (f.buffer.use_count() == 1) return false;  // nothing plays or keeps it
        const std::size_t from = f.chain->produced();
        const std::size_t count = std::min(kFillBlock, f.chain->length() - from);
        f.chain->produce(std::span<float>(f.buffer->getChannelData(0) + from, count));
        f.buffer->publishReadable(f.chain->produced());
        return f.chain->produced() < f.chain->length();
    }

    static void finish(Filling& f) {
        if (const std::size_t missed = f.buffer->framesMissed(); missed > 0)
            engine::log("voice buffer: " + std::to_string(missed) +
                        " frames were played as silence before the effects reached them");
        f = {};
    }

    std::mutex lock_;
    std::condition_variable changed_;
    std::deque<Filling> pending_;
    bool stopping_ = false;
    bool busy_ = false;  // a block is being computed
    std::thread worker_;
};

Filler& filler() {
    static Filler instance;
    return instance;
}

}  // namespace

void fillWhilePlaying(std::shared_ptr<engine::AudioBuffer> buffer, std::unique_ptr<ChainInBlocks> chain) {
    filler().add({std::move(buffer), std::move(chain)});
}

void waitForVoiceBuffersFilled() { filler().waitUntilIdle(); }

}  // namespace norv
