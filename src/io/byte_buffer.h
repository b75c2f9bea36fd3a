#pragma once
// A complete file held in memory, as written to or read from disk whole.
#include <cstdint>
#include <vector>

namespace norv {

using ByteBuffer = std::vector<std::uint8_t>;

}  // namespace norv
