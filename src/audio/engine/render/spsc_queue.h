#pragma once
// Bounded single-producer single-consumer lock-free ring. push() and pop()
// never allocate, lock or wait; the storage is reserved at construction.
#include <atomic>
#include <cstddef>
#include <optional>
#include <vector>

namespace norv::engine {

template <class T>
class SpscQueue {
public:
    // capacity is rounded up to a power of two.
    explicit SpscQueue(std::size_t capacity) {
        std::size_t size = 2;
        while (size < capacity) size <<= 1;
        slots_.resize(size);
        mask_ = size - 1;
    }

    bool push(const T& value) {
        const std::size_t tail = tail_.load(std::memory_order_relaxed);
        if (tail - head_.load(std::memory_order_acquire) > mask_) return false;
        slots_[tail & mask_] = value;
        tail_.store(tail + 1, std::memory_order_release);
        return true;
    }

    std::optional<T> pop() {
        const std::size_t head = head_.load(std::memory_order_relaxed);
        if (head == tail_.load(std::memory_order_acquire)) return std::nullopt;
        T value = slots_[head & mask_];
        head_.store(head + 1, std::memory_order_release);
        return value;
    }

    // True when nothing waits, as the consumer sees it.
    bool empty() const { return head_.load(std::memory_order_relaxed) == tail_.load(std::memory_order_acquire); }

    // Free slots as seen by the producer (a lower bound).
    std::size_t freeSlots() const {
        return mask_ + 1 - (tail_.load(std::memory_order_relaxed) - head_.load(std::memory_order_acquire));
    }

private:
    std::vector<T> slots_;
    std::size_t mask_ = 0;
    alignas(64) std::atomic<std::size_t> head_{0};
    alignas(64) std::atomic<std::size_t> tail_{0};
};

}  // namespace norv::engine
