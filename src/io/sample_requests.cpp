#include "io/sample_requests.h"

namespace norv {
namespace {

std::uint64_t latestRequest = 0;  // the window's thread only

}  // namespace

std::uint64_t newSampleRequest() { return ++latestRequest; }

bool isLatestSampleRequest(std::uint64_t request) { return request == latestRequest; }

}  // namespace norv
