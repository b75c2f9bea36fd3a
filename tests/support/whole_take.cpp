/*
 * Retries a recording callback until it reports zero xruns: counts of 2, 1, 0 give true on the
 * third take.
 */
#include "support/whole_take.h"

namespace norv::test {

bool takeWhole(const std::function<int()>& take) {
    constexpr int kTakes = 3;
    for (int attempt = 0; attempt < kTakes; ++attempt) {
        const int xruns = take();
        if (::testing::Test::HasFatalFailure() || xruns == 0) return true;
    }
    return false;
}

}  // namespace norv::test
