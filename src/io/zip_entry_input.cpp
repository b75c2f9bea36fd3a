#include "io/zip_entry_input.h"

#include "audio/engine/decoding/wav_header.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace norv {
namespace {

// The first bytes held: as many as FFmpeg reads at most to tell a format.
constexpr std::size_t kHeadBytes = std::size_t{1} << 20;
constexpr std::size_t kSkipPiece = std::size_t{256} << 10;
// The check and the decoding read a WAV entry twice, other formats three
// times (their frames are counted before they are kept), a format that keeps
// its index at the end twice more; beyond this many passes the entry is
// refused rather than inflated again.
constexpr std::uint64_t kMostPasses = 6;

}  // namespace

ZipEntryInput::ZipEntryInput(const ZipReader& zip, std::string_view name, std::uint64_t limit,
                             ReadingControl control, EntryShare share)
    : entry_(zip, name, limit), control_(std::move(control)), share_(share) {
    if (share_.total == 0) share_.total = entry_.size();
    head_.resize(static_cast<std::size_t>(std::min<std::uint64_t>(entry_.size(), kHeadBytes)));
    for (std::size_t at = 0; at < head_.size();) at += readOn(head_.data() + at, head_.size() - at);
    if (!engine::statedWavData(head_.data(), head_.size())) passes_ = 3;
    if (head_.size() == entry_.size()) verify();
}

std::size_t ZipEntryInput::readOn(std::uint8_t* to, std::size_t capacity) {
    if (control_.stopRequested && control_.stopRequested()) throw engine::DecodeStopped();
    const std::size_t got = entry_.read(to, capacity);
    inflated_ += got;
    if (inflated_ > kMostPasses * entry_.size() + 2 * kHeadBytes)  // the first bytes may be read again
        throw ZipError("cannot read " + quotedEntryName(entry_.name()) + ": it is read back more than " +
                       std::to_string(kMostPasses) + " times over");
    if (control_.progressed && share_.total > 0)
        control_.progressed((static_cast<double>(share_.before) + static_cast<double>(inflated_) / passes_) /
                               static_cast<double>(share_.total));
    return got;
}

void ZipEntryInput::skipTo(std::uint64_t position) {
    if (position < entry_.position()) entry_.rewind();
    scratch_.resize(kSkipPiece);
    while (entry_.position() < position)
        readOn(scratch_.data(), static_cast<std::size_t>(std::min<std::uint64_t>(kSkipPiece, position - entry_.position())));
}

std::int64_t ZipEntryInput::read(std::uint64_t position, std::uint8_t* to, std::size_t capacity) {
    try {
        if (position >= size() || capacity == 0) return 0;
        if (position < head_.size()) {
            const std::size_t n = std::min<std::size_t>(capacity, head_.size() - position);
            std::memcpy(to, head_.data() + position, n);
            return static_cast<std::int64_t>(n);
        }
        if (!verified_) verify();
        if (position != entry_.position()) skipTo(position);
        return static_cast<std::int64_t>(readOn(to, capacity));
    } catch (...) {
        setFailure(std::current_exception());
        return -1;
    }
}

void ZipEntryInput::verify() {
    scratch_.resize(kSkipPiece);
    while (readOn(scratch_.data(), scratch_.size()) != 0) {
    }
    verified_ = true;
}

void ZipEntryInput::finish() {
    if (!verified_) verify();
}

}  // namespace norv
