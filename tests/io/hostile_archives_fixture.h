#pragma once
// Archives made to exhaust memory or time: nesting, a bomb of zeros, sample
// rates no audio file has. Each must be refused, cheaply.
#include <zip.h>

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

struct HostileArchive {
    const char* name;
    ByteBuffer archive;
    const char* detail;  // in the refusal's description
};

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
