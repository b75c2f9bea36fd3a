/*
 * Makes one pass over the values with at most one region open at a time, so the slices come out in
 * order and never overlap.
 */
#include "editor/transient_detection.h"

#include <cmath>
#include <memory>

namespace norv {

// 0.5 gives 0.075; at 1 the threshold is 0 and any change of value opens a region.
double transientThreshold(double sensitivity) { return 0.15 * (1 - sensitivity); }

std::string sensitivityReadout(double sensitivity) {
    return std::to_string(static_cast<long long>(std::floor(100 - sensitivity * 100 + 0.5))) + "%";
}

std::vector<SliceRef> findTransientSlices(const float* values, std::size_t n, double sampleRate,
                                          double sensitivity) {
    const double threshold = transientThreshold(sensitivity);
    const double minimumFrames = kMinimumRegionSeconds * sampleRate;

    std::vector<SliceRef> slices;
    bool open = false;
    std::size_t onset = 0;
    for (std::size_t i = 1; i < n; ++i) {
        const double jump = std::fabs(static_cast<double>(values[i]) - static_cast<double>(values[i - 1]));
        if (jump > threshold) {
            if (!open) {
                open = true;
                // Later jumps leave the onset where it is; they only keep the region from closing
                // at that frame.
                onset = i;
            }
        } else if (open && static_cast<double>(i - onset) > minimumFrames) {
            auto slice = std::make_shared<Slice>();
            slice->start = static_cast<double>(onset) / sampleRate;
            slice->end = static_cast<double>(i) / sampleRate;
            slices.push_back(std::move(slice));
            open = false;
        }
    }
    // With fewer than two values there is no jump to measure, and the list is empty.
    return slices;
}

}  // namespace norv
