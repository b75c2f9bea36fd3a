#pragma once
// The one change notification: code that changes the record announces what
// changed, and every view that shows it redraws itself. Synchronous, on the
// user-interface thread; subscribers run in the order they subscribed.
#include <functional>
#include <initializer_list>

namespace norv {

enum class Change {
    SampleReplaced,     // a new sample, or none after a delete: everything about slices too
    SlicesReplaced,     // slices made, removed or the list replaced (the grid follows)
    SliceEdited,        // an edge, the highlight or the editing slice moved (list and waveform)
    SliceSettings,      // pitch, volume, pan, fades, mode or direction (the list only)
    EditingSliceShown,  // the editing slice was chosen on purpose: the waveform scrolls to it
    Pattern,            // steps, mute, solo, step count or tempo of the active scene
    Scene,              // another scene is active, queued or filled
    Effects,            // effect settings or the bypass
    Stretch,            // the sample's own tempo or the stretch switch
    MultiTempoSlot,     // a multi-tempo slot's tempo or volume
    Theme,
    MasterVolume,
    Zoom,
    MidiMode,
    HeldNotes,          // a key or note went down or up
    WindowResized,
    AudioDevice,        // the output went to another device, or lost it
};

using ChangeHandler = std::function<void(Change)>;

// Keeps a handler subscribed while it lives.
class Subscription {
public:
    Subscription() = default;
    explicit Subscription(int id) : id_(id) {}
    Subscription(Subscription&& other) noexcept : id_(other.id_) { other.id_ = 0; }
    Subscription& operator=(Subscription&& other) noexcept;
    Subscription(const Subscription&) = delete;
    Subscription& operator=(const Subscription&) = delete;
    ~Subscription();

private:
    int id_ = 0;
};

[[nodiscard]] Subscription subscribe(std::initializer_list<Change> changes, ChangeHandler handler);

// Runs every handler subscribed to `change`. A handler unsubscribed by an
// earlier one during the same announcement is not run.
void announce(Change change);

}  // namespace norv
