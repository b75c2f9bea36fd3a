#include "audio/engine/render/wake_signal.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <system_error>

namespace norv::engine {

WakeSignal::WakeSignal() : fd_(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {
    if (fd_ < 0) throw std::system_error(errno, std::generic_category(), "eventfd");
}

WakeSignal::~WakeSignal() { close(fd_); }

void WakeSignal::raise() noexcept {
    if (raised_.exchange(true)) return;
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = write(fd_, &one, sizeof one);
}

void WakeSignal::clear() noexcept {
    // The descriptor is emptied before the flag falls: a raise in between
    // writes again.
    std::uint64_t count;
    [[maybe_unused]] const ssize_t drained = read(fd_, &count, sizeof count);
    raised_.store(false);
}

}  // namespace norv::engine
