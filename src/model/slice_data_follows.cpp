/*
 * Renumbers position-keyed data after the slice list has changed, by matching slice record
 * addresses in the old list with those in the new one. A PositionMove is worked out once from both
 * lists; the scene maps, the multi-tempo slots and the highlight are then passed through it. Data
 * at a position that yields none is dropped. The maps are changed in place, so scenes that share a
 * map go on sharing it.
 */
#include "model/slice_data_follows.h"

#include <set>
#include <unordered_map>

namespace norv {

namespace {

// Where each old position went, by the slices' identities.
class PositionMove {
public:
    PositionMove(const std::vector<SliceRef>& before, const std::vector<SliceRef>& after)
        : oldCount_(static_cast<int>(before.size())), newCount_(static_cast<int>(after.size())) {
        std::unordered_map<const Slice*, int> newPosition;
        for (int i = 0; i < newCount_; ++i) newPosition.try_emplace(after[i].get(), i);
        for (const SliceRef& slice : before) {
            const auto found = newPosition.find(slice.get());
            moved_.push_back(found == newPosition.end() ? std::nullopt : std::optional<int>(found->second));
        }
    }

    // With 4 slices before and slice 1 removed, 3 goes to 2, 1 gives none, and 5, past the old
    // end, becomes 5 - 4 + 3 = 4. Negative positions pass unchanged.
    std::optional<int> operator()(int position) const {
        if (position < 0) return position;
        if (position < oldCount_) return moved_[position];
        return position - oldCount_ + newCount_;
    }

private:
    int oldCount_;
    int newCount_;
    std::vector<std::optional<int>> moved_;
};

template <typename Map>
void rekey(Map& map, const PositionMove& move) {
    // Built apart because old and new keys overlap: moving 3 to 2 in place could meet the entry
    // still at 2.
    Map rekeyed;
    for (auto& [position, value] : map)
        if (const auto to = move(position)) rekeyed.emplace(*to, std::move(value));
    map = std::move(rekeyed);
}

// Each map once, however many scenes share it.
template <typename Map>
void rekeyOnce(const std::shared_ptr<Map>& map, std::set<const void*>& done, const PositionMove& move) {
    // A second pass over a shared map would shift its already moved keys again.
    if (map && done.insert(map.get()).second) rekey(*map, move);
}

}  // namespace

void moveSliceDataWithSlices(State& s, const std::vector<SliceRef>& before) {
    const PositionMove move(before, s.slices);
    std::set<const void*> done;
    for (const Scene& scene : s.scenes) {
        rekeyOnce(scene.pattern, done, move);
        rekeyOnce(scene.mute, done, move);
        rekeyOnce(scene.solo, done, move);
    }

    std::vector<MultiTempoSlot> slots;
    for (MultiTempoSlot& slot : s.multiTempoSlices) {
        if (const auto to = move(slot.sliceIdx)) {
            slot.sliceIdx = *to;
            slots.push_back(slot);
        }
    }
    s.multiTempoSlices = std::move(slots);

    if (s.selectedSlice) s.selectedSlice = move(*s.selectedSlice);
}

}  // namespace norv
