#pragma once
// The sample is replaced by imports, microphone recordings and project loads,
// each of which finishes off the window's thread in its own time: only the
// one asked for last may replace it, whatever its kind and whichever ends
// first. A request is the work that carries it, claimed when the user asks
// (before its file is read); the work of the request it supersedes is asked to
// stop at once, as its Cancel would, so it does not run on for nothing.
#include <memory>

namespace norv {

class BusyWork;

// Makes `work` the latest request to replace the sample, and asks the work
// of the one before, if still running, to stop. The window's thread only.
void claimSampleRequest(const std::shared_ptr<BusyWork>& work);

// Whether `work` is still the latest request.
bool isLatestSampleRequest(const BusyWork& work);

}  // namespace norv
