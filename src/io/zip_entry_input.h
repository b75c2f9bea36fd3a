#pragma once
// An archive's entry as the decoder's input: inflated as the decoder reads
// it, so no inflated copy of the whole entry is ever held. Its first bytes are
// kept at hand, enough for the decoder to tell the format and read a header;
// before it reads further, the whole entry is inflated once, keeping nothing,
// so that damage or a wrong size is found before any audio is decoded. A read
// behind what has been inflated starts the entry again from its start, within
// a bound on the work that costs.
#include <cstdint>
#include <functional>
#include <span>
#include <string_view>
#include <vector>

#include "audio/engine/decoding/decoder.h"
#include "io/zip_archive.h"

namespace norv {

// What a reading asks of, and tells, whoever waits for it; from its thread.
struct ReadingControl {
    std::function<bool()> stopRequested;     // asked before each piece
    std::function<void(double)> progressed;  // the fraction done
};

// Which share of a reading's bytes an entry is: its progress is reported as
// (before + its bytes read) / total.
struct EntryShare {
    std::uint64_t before = 0;
    std::uint64_t total = 0;  // 0: the entry's own size
};

class ZipEntryInput : public engine::DecoderInput {
public:
    // Throws ZipError as ZipReader::read does. The input stops (failing
    // with engine::DecodeStopped) at its next piece once `control` asks it
    // to, and tells it how far it has read.
    ZipEntryInput(const ZipReader& zip, std::string_view name, std::uint64_t limit, ReadingControl control = {},
                  EntryShare share = {});

    std::uint64_t size() const override { return entry_.size(); }
    std::span<const std::uint8_t> head() const override { return head_; }
    std::int64_t read(std::uint64_t position, std::uint8_t* to, std::size_t capacity) override;

    // Checks the entry's CRC and length when the decoder did not read past
    // its first bytes. Throws ZipError, or engine::DecodeStopped on a cancel.
    void finish();

private:
    std::size_t readOn(std::uint8_t* to, std::size_t capacity);
    void skipTo(std::uint64_t position);
    void verify();

    ZipEntryReader entry_;
    std::vector<std::uint8_t> head_;
    std::vector<std::uint8_t> scratch_;  // for the bytes skipped
    ReadingControl control_;
    EntryShare share_;
    std::uint64_t inflated_ = 0;  // by every pass over the entry together
    // How often each byte is inflated: to be checked, then decoded; other
    // audio than WAV also to have its frames counted in between.
    double passes_ = 2;
    bool verified_ = false;
};

}  // namespace norv
