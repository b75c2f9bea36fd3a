#pragma once
// The slice list of the Editor view's right column (updateSlicesList in
// app/views.h rebuilds it): one entry per slice, in list order, drawn from
// the state record at each rebuild. Entries are kept from one rebuild to the
// next and only what changed on them is redrawn.
#include <vector>

namespace norv {

class SliceEntry;

// The entries now shown, in list order.
std::vector<SliceEntry*> sliceEntries();

}  // namespace norv
