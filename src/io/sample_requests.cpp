/*
 * Holds one weak handle to the newest claimed work's progress: claiming cancels the previous
 * holder, and finished work later asks whether it still holds the place.
 */
#include "io/sample_requests.h"

#include "widgets/background_work.h"

namespace norv {
namespace {

std::weak_ptr<WorkProgress> latestRequest;  // the window's thread only

// Compares ownership, so an expired handle still matches only its own work.
bool sameRequest(const std::weak_ptr<WorkProgress>& a, const std::shared_ptr<WorkProgress>& b) {
    return !a.owner_before(b) && !b.owner_before(a);
}

}  // namespace

void claimSampleRequest(const std::shared_ptr<BusyWork>& work) {
    const std::shared_ptr<WorkProgress> claimed = work->progressHandle();
    // Claiming the same work twice must not cancel it.
    if (sameRequest(latestRequest, claimed)) return;
    if (const std::shared_ptr<WorkProgress> superseded = latestRequest.lock()) superseded->requestCancel();
    latestRequest = claimed;
}

bool isLatestSampleRequest(const BusyWork& work) { return sameRequest(latestRequest, work.progressHandle()); }

}  // namespace norv
