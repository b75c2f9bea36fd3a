/*
 * Counts operator new and delete on the threads JACK starts, by giving JACK a thread creator whose
 * entry function sets a per-thread flag that the replaced global operators check. The flag stays
 * set for the thread's life, so stopMarking affects only threads created later. The replacements
 * serve the whole program; on unflagged threads they allocate without counting.
 */
#include "integration/jack_thread_allocations_fixture.h"

#include <jack/jack.h>
#include <jack/thread.h>

#include <cerrno>
#include <cstdlib>
#include <new>

namespace norv::test {

std::atomic<long> JackThreadAllocations::allocations{0};
std::atomic<long> JackThreadAllocations::frees{0};
std::atomic<int> JackThreadAllocations::threadsStarted{0};

namespace {

thread_local bool onJackThread = false;

struct ThreadStart {
    void* (*function)(void*);
    void* arg;
};

void* runMarked(void* p) {
    const ThreadStart start = *static_cast<ThreadStart*>(p);
    std::free(p);
    onJackThread = true;
    ++JackThreadAllocations::threadsStarted;
    return start.function(start.arg);
}

int createMarkedThread(pthread_t* thread, const pthread_attr_t* attributes, void* (*function)(void*), void* arg) {
    // Taken with malloc, not new, so marking adds nothing to the counts; runMarked frees it, or
    // this function when no thread was created.
    auto* start = static_cast<ThreadStart*>(std::malloc(sizeof(ThreadStart)));
    if (!start) return ENOMEM;
    *start = {function, arg};
    const int result = pthread_create(thread, attributes, &runMarked, start);
    if (result != 0) std::free(start);
    return result;
}

}  // namespace

void JackThreadAllocations::startMarking() { jack_set_thread_creator(&createMarkedThread); }

void JackThreadAllocations::stopMarking() { jack_set_thread_creator(nullptr); }

}  // namespace norv::test

void* operator new(std::size_t size) {
    if (norv::test::onJackThread) norv::test::JackThreadAllocations::allocations.fetch_add(1);
    // malloc(0) may return null, which would pass for a failure here.
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
    if (p && norv::test::onJackThread) norv::test::JackThreadAllocations::frees.fetch_add(1);
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept { operator delete(p); }
