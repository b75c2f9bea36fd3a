#pragma once
// The sample is replaced by imports, microphone recordings and project loads,
// each of which finishes off the window's thread in its own time: only the
// one asked for last may replace it, whatever its kind and whichever ends first.
#include <cstdint>

namespace norv {

// A new request to replace the sample; any earlier one is no longer the latest.
std::uint64_t newSampleRequest();
bool isLatestSampleRequest(std::uint64_t request);

}  // namespace norv
