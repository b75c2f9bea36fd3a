#pragma once
// Working lists of the effect chain are kept between slice starts so that a
// start allocates nothing for them, but a very long one is not held on to.
#include <cstddef>
#include <vector>

namespace norv {

// Frees a working list that has grown past about 10 s at 48 kHz.
inline void releaseIfLarge(std::vector<double>& scratch) {
    constexpr std::size_t kKeptCapacity = std::size_t{1} << 19;
    if (scratch.capacity() > kKeptCapacity) std::vector<double>().swap(scratch);
}

}  // namespace norv
