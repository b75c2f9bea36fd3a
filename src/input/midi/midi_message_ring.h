#pragma once
// Short MIDI messages from any number of threads (a JACK server's real-time
// thread, RtMidi's reader threads) to one consumer. Pushing never locks, waits
// or allocates: the storage is reserved at construction, and a full ring
// refuses the message.
#include <algorithm>
#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

#include "input/midi/midi_backend.h"

namespace norv {

// One channel or system message with its timing; longer data (system
// exclusive) is not carried.
struct ShortMidiMessage {
    static constexpr std::size_t kMaxBytes = 3;
    std::array<unsigned char, kMaxBytes> bytes{};
    std::uint8_t size = 0;
    MidiTiming timing;

    std::span<const unsigned char> view() const { return {bytes.data(), size}; }
};

// Bounded multi-producer single-consumer ring: each cell carries a sequence
// number that tells producers and the consumer whose turn it is.
class MidiMessageRing {
public:
    static constexpr std::size_t kCapacity = 4096;  // a power of two

    MidiMessageRing() : cells_(std::make_unique<Cell[]>(kCapacity)) {
        for (std::size_t i = 0; i < kCapacity; ++i) cells_[i].sequence.store(i, std::memory_order_relaxed);
    }

    // Any thread. Keeps the first kMaxBytes bytes; false when the ring is full.
    bool tryPush(std::span<const unsigned char> message, MidiTiming timing) noexcept {
        std::size_t position = enqueue_.load(std::memory_order_relaxed);
        for (;;) {
            Cell& cell = cells_[position & kMask];
            const std::size_t sequence = cell.sequence.load(std::memory_order_acquire);
            const auto lag = static_cast<std::ptrdiff_t>(sequence - position);
            if (lag == 0) {
                if (enqueue_.compare_exchange_weak(position, position + 1, std::memory_order_relaxed)) {
                    cell.message.size = static_cast<std::uint8_t>(std::min(message.size(), ShortMidiMessage::kMaxBytes));
                    for (std::size_t i = 0; i < cell.message.size; ++i) cell.message.bytes[i] = message[i];
                    cell.message.timing = timing;
                    cell.sequence.store(position + 1, std::memory_order_release);
                    return true;
                }
            } else if (lag < 0) {
                return false;  // the consumer has not yet taken the message a lap ago
            } else {
                position = enqueue_.load(std::memory_order_relaxed);
            }
        }
    }

    // The consumer's thread only. False when no message is ready (a producer
    // still writing the next one counts as none yet).
    bool tryPop(ShortMidiMessage& out) noexcept {
        const std::size_t position = dequeue_.load(std::memory_order_relaxed);
        Cell& cell = cells_[position & kMask];
        if (cell.sequence.load(std::memory_order_acquire) != position + 1) return false;
        out = cell.message;
        cell.sequence.store(position + kCapacity, std::memory_order_release);
        dequeue_.store(position + 1, std::memory_order_relaxed);
        return true;
    }

    // About how many messages wait (exact when no thread is pushing or popping).
    std::size_t size() const noexcept {
        return enqueue_.load(std::memory_order_relaxed) - dequeue_.load(std::memory_order_relaxed);
    }

private:
    static constexpr std::size_t kMask = kCapacity - 1;
    static_assert((kCapacity & kMask) == 0);

    struct Cell {
        std::atomic<std::size_t> sequence{0};
        ShortMidiMessage message;
    };

    std::unique_ptr<Cell[]> cells_;
    alignas(64) std::atomic<std::size_t> enqueue_{0};
    alignas(64) std::atomic<std::size_t> dequeue_{0};  // written by the consumer only
};

}  // namespace norv
