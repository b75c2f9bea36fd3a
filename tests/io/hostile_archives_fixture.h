#pragma once
// Archives made to exhaust memory or time: nesting, a bomb of zeros, sample
// rates no audio file has. Each must be refused, cheaply.
#include <zip.h>
#include <zlib.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "io/byte_buffer.h"
#include "zip_bytes_fixture.h"

namespace norv::test {

// An entry of `size` bytes, `head` followed by zeros, made as libzip reads
// it, so that a huge entry is never held whole.
struct ZerosAfterHead {
    ByteBuffer head;
    std::uint64_t size = 0;
    std::uint64_t at = 0;
    zip_error_t error{};
};

inline zip_int64_t zerosAfterHead(void* user, void* data, zip_uint64_t length, zip_source_cmd_t command) {
    auto* z = static_cast<ZerosAfterHead*>(user);
    switch (command) {
        case ZIP_SOURCE_OPEN: z->at = 0; return 0;
        case ZIP_SOURCE_READ: {
            const std::uint64_t n = std::min<std::uint64_t>(length, z->size - z->at);
            auto* out = static_cast<std::uint8_t*>(data);
            std::memset(out, 0, n);
            for (std::uint64_t i = z->at; i < z->head.size() && i < z->at + n; ++i) out[i - z->at] = z->head[i];
            z->at += n;
            return static_cast<zip_int64_t>(n);
        }
        case ZIP_SOURCE_CLOSE: return 0;
        case ZIP_SOURCE_STAT: {
            auto* stat = static_cast<zip_stat_t*>(data);
            zip_stat_init(stat);
            stat->size = z->size;
            stat->valid |= ZIP_STAT_SIZE;
            return sizeof(zip_stat_t);
        }
        case ZIP_SOURCE_ERROR: return zip_error_to_data(&z->error, data, length);
        case ZIP_SOURCE_FREE: delete z; return 0;
        case ZIP_SOURCE_SUPPORTS:
            return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT,
                                                  ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, -1);
        default: return -1;
    }
}

// A 16-bit mono WAV header stating `dataBytes` of audio at `rate`.
inline ByteBuffer wavHeader(std::uint32_t rate, std::uint32_t dataBytes) {
    ByteBuffer h(44, 0);
    std::memcpy(h.data(), "RIFF", 4);
    writeLe32(h, 4, 36 + dataBytes);
    std::memcpy(h.data() + 8, "WAVEfmt ", 8);
    writeLe32(h, 16, 16);
    writeLe32(h, 20, 1 | (1u << 16));  // PCM, one channel
    writeLe32(h, 24, rate);
    writeLe32(h, 28, rate * 2);
    writeLe32(h, 32, 2 | (16u << 16));  // two bytes a frame, 16 bits
    std::memcpy(h.data() + 36, "data", 4);
    writeLe32(h, 40, dataBytes);
    return h;
}

// The same WAV file declaring another sample rate.
inline ByteBuffer withDeclaredRate(ByteBuffer wav, std::uint32_t rate) {
    writeLe32(wav, 24, rate);
    writeLe32(wav, 28, rate * 2);
    return wav;
}

// Adds `name`: a WAV at 48 kHz of `zeroBytes` of silence, deflated.
inline void addZerosWav(zip_t* zip, const char* name, std::uint32_t zeroBytes) {
    auto* zeros = new ZerosAfterHead{wavHeader(48000, zeroBytes), std::uint64_t{zeroBytes} + 44};
    const zip_int64_t index = zip_file_add(zip, name, zip_source_function(zip, zerosAfterHead, zeros), 0);
    EXPECT_GE(index, 0);
    zip_set_file_compression(zip, static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE, 9);
}

// "audio.wav" of `zeroBytes` of silence, then `document` as "project.json".
inline ByteBuffer zerosBomb(std::uint32_t zeroBytes, const std::string& document) {
    return zipBytes([&](zip_t* zip) {
        addZerosWav(zip, "audio.wav", zeroBytes);
        zip_file_add(zip, "project.json", zip_source_buffer(zip, document.data(), document.size(), 0), 0);
    });
}

// The document with one more member, nested `depth` arrays deep.
inline std::string withNestedArrays(std::string document, std::size_t depth) {
    document.pop_back();  // the closing brace
    return document + ",\"junk\":" + std::string(depth, '[') + std::string(depth, ']') + "}";
}

// Raw deflate of `data`, ended by a full flush: it refers to nothing before
// it and ends on a byte, so such pieces follow one another in one stream.
inline ByteBuffer deflatedPiece(const ByteBuffer& data) {
    z_stream z{};
    EXPECT_EQ(deflateInit2(&z, 9, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY), Z_OK);
    ByteBuffer out(deflateBound(&z, data.size()) + 64);
    z.next_in = const_cast<Bytef*>(data.data());
    z.avail_in = static_cast<uInt>(data.size());
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    EXPECT_EQ(deflate(&z, Z_FULL_FLUSH), Z_OK);
    out.resize(out.size() - z.avail_out);
    deflateEnd(&z);
    return out;
}

// An entry of a ZIP file written byte by byte, with its data as stored.
struct CraftedEntry {
    std::string name;
    std::uint16_t method = ZIP_CM_STORE;
    ByteBuffer data;  // compressed when the method says so
    std::uint32_t crc = 0;
    std::uint32_t size = 0;
};

inline CraftedEntry storedCraftedEntry(const std::string& name, const ByteBuffer& data) {
    return {name, ZIP_CM_STORE, data, static_cast<std::uint32_t>(crc32(0, data.data(), static_cast<uInt>(data.size()))),
            static_cast<std::uint32_t>(data.size())};
}

// An entry that inflates to `head` and then `repeats` times `piece`, each
// repetition padded with empty stored blocks to about 1/99 of its size, so
// that a 1 GB entry takes 10 MB: within 100 times its compressed size.
inline CraftedEntry deflatedRepeats(const std::string& name, const ByteBuffer& head, const ByteBuffer& piece,
                                    std::uint32_t repeats) {
    constexpr std::uint8_t kEmptyStoredBlock[] = {0x00, 0x00, 0x00, 0xFF, 0xFF};
    ByteBuffer packed = deflatedPiece(piece);
    while (packed.size() * 99 < piece.size()) packed.insert(packed.end(), std::begin(kEmptyStoredBlock), std::end(kEmptyStoredBlock));
    CraftedEntry entry{name, ZIP_CM_DEFLATE, deflatedPiece(head), 0, 0};
    entry.data.reserve(entry.data.size() + packed.size() * repeats + 2);
    uLong crc = crc32(0, head.data(), static_cast<uInt>(head.size()));
    const uLong pieceCrc = crc32(0, piece.data(), static_cast<uInt>(piece.size()));
    for (std::uint32_t i = 0; i < repeats; ++i) {
        entry.data.insert(entry.data.end(), packed.begin(), packed.end());
        crc = crc32_combine(crc, pieceCrc, static_cast<z_off_t>(piece.size()));
    }
    entry.data.insert(entry.data.end(), {0x03, 0x00});  // the last block: empty, fixed codes
    entry.crc = static_cast<std::uint32_t>(crc);
    entry.size = static_cast<std::uint32_t>(head.size() + std::uint64_t{piece.size()} * repeats);
    return entry;
}

// The ZIP file of these entries, in this order.
inline ByteBuffer craftedZip(const std::vector<CraftedEntry>& entries) {
    ByteBuffer out, directory;
    const auto put = [](ByteBuffer& to, std::uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i) to.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
    };
    for (const CraftedEntry& e : entries) {
        const auto offset = static_cast<std::uint32_t>(out.size());
        const auto common = [&](ByteBuffer& to) {
            put(to, 20, 2);  // version needed
            put(to, 0, 2);   // flags
            put(to, e.method, 2);
            put(to, 0, 4);  // time and date
            put(to, e.crc, 4);
            put(to, static_cast<std::uint32_t>(e.data.size()), 4);
            put(to, e.size, 4);
            put(to, static_cast<std::uint32_t>(e.name.size()), 2);
            put(to, 0, 2);  // extra field
        };
        put(out, 0x04034b50, 4);
        common(out);
        out.insert(out.end(), e.name.begin(), e.name.end());
        out.insert(out.end(), e.data.begin(), e.data.end());
        put(directory, 0x02014b50, 4);
        put(directory, 20, 2);  // made by
        common(directory);
        put(directory, 0, 2);  // comment
        put(directory, 0, 4);  // disk, internal attributes
        put(directory, 0, 4);  // external attributes
        put(directory, offset, 4);
        directory.insert(directory.end(), e.name.begin(), e.name.end());
    }
    const auto directoryOffset = static_cast<std::uint32_t>(out.size());
    out.insert(out.end(), directory.begin(), directory.end());
    put(out, 0x06054b50, 4);
    put(out, 0, 4);  // disks
    put(out, static_cast<std::uint32_t>(entries.size()), 2);
    put(out, static_cast<std::uint32_t>(entries.size()), 2);
    put(out, static_cast<std::uint32_t>(directory.size()), 4);
    put(out, directoryOffset, 4);
    put(out, 0, 2);  // comment
    return out;
}

struct HostileArchive {
    const char* name;
    ByteBuffer archive;
    const char* detail;  // in the refusal's description
};

// A mono PCM WAV header of `bits` bits at `rate` stating `dataBytes` of audio.
inline ByteBuffer pcmWavHeader(std::uint32_t rate, std::uint16_t bits, std::uint32_t dataBytes) {
    ByteBuffer h = wavHeader(rate, dataBytes);
    const std::uint32_t frameBytes = bits / 8u;
    writeLe32(h, 28, rate * frameBytes);
    writeLe32(h, 32, frameBytes | (std::uint32_t{bits} << 16));
    return h;
}

// Archives of 10 MB whose audio entry inflates, within the limits, to about
// 1 GB that cannot be loaded: each must be refused before that much is held.
inline std::vector<HostileArchive> gigabyteEntryArchives(const std::string& document) {
    constexpr std::uint32_t kPieces = 950;  // of 1 MiB each
    const std::string words = "Not a sound, only words. ";
    ByteBuffer text(std::size_t{1} << 20);
    for (std::size_t i = 0; i < text.size(); ++i) text[i] = static_cast<std::uint8_t>(words[i % words.size()]);
    const ByteBuffer silence8(std::size_t{1} << 20, 0x80);
    ByteBuffer ramp(std::size_t{1} << 20);
    for (std::size_t i = 0; i < ramp.size(); ++i) ramp[i] = static_cast<std::uint8_t>(i * 7);
    const std::uint32_t rampBytes = kPieces << 20;

    // RIFF, its format, then one chunk that fills the rest: no data chunk.
    ByteBuffer noData = wavHeader(48000, 0);
    noData.resize(36);
    noData.insert(noData.end(), {'L', 'I', 'S', 'T'});
    noData.resize(44);
    writeLe32(noData, 40, rampBytes);

    // The WAV header and the entry state 4 MiB more than the data holds.
    CraftedEntry cutShort = deflatedRepeats("audio.wav", wavHeader(48000, rampBytes + (4u << 20)), ramp, kPieces);
    cutShort.size += 4u << 20;
    CraftedEntry damaged = deflatedRepeats("audio.wav", wavHeader(48000, rampBytes), ramp, kPieces);
    damaged.crc ^= 1;

    const auto archive = [&](CraftedEntry audio) {
        return craftedZip({std::move(audio), storedCraftedEntry("project.json", bytesOf(document))});
    };
    return {
        {"1 GB that is no audio", archive(deflatedRepeats("audio.wav", {}, text, kPieces)),
         "unrecognised audio data"},
        {"a WAV of 1 GB of 8-bit audio declaring 4 GB",
         archive(deflatedRepeats("audio.wav", pcmWavHeader(48000, 8, 0xFFFFFF00u), silence8, kPieces)),
         "more than 2 GiB once decoded"},
        {"a WAV of 1 GB whose data chunk never comes", archive(deflatedRepeats("audio.wav", noData, ramp, kPieces)),
         "unrecognised audio data"},
        {"a WAV of 1 GB whose data chunk is cut short", archive(std::move(cutShort)), "less data than"},
        {"a WAV of 1 GB whose CRC does not match", archive(std::move(damaged)), "CRC"},
    };
}

// `wav` and `document` make a good archive; each of these spoils it.
inline std::vector<HostileArchive> hostileArchives(const ByteBuffer& wav, const std::string& document) {
    auto archive = [&](const ByteBuffer& audio, const std::string& text) {
        return otherToolZip({{"audio.wav", audio}, {"project.json", bytesOf(text)}});
    };
    std::vector<HostileArchive> cases;
    cases.push_back({"64 KB of nested arrays", archive(wav, withNestedArrays(document, 32 * 1024)),
                     "deeper than 64 levels"});
    cases.push_back({"a 1 MB bomb of zeros", zerosBomb(0x40000000u, document), "100 times"});
    // The sample of 400 KB declares 1 Hz: hours of output for each second.
    const ByteBuffer long16k = [] {
        ByteBuffer w = wavHeader(16000, 400000);
        w.resize(w.size() + 400000, 0x21);
        return w;
    }();
    const struct {
        const char* name;
        ByteBuffer wav;
        std::uint32_t rate;
    } rates[] = {{"a WAV declaring 520 MHz", wav, 520000000u},
                 {"a WAV declaring 1 Hz", long16k, 1u},
                 {"a WAV declaring 199,999,999 Hz", ByteBuffer(wav.begin(), wav.begin() + 4096), 199999999u}};
    for (const auto& r : rates)
        cases.push_back({r.name, archive(withDeclaredRate(r.wav, r.rate), document), "outside 1000 to 768000 Hz"});
    return cases;
}

}  // namespace norv::test
