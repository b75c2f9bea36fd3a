#pragma once
// ZIP files taken apart and put together byte by byte, independently of the
// program's reader: the central directory as stored, deflated archives as
// another tool would write them, and the damage done to make broken ones.
#include <zip.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "io/byte_buffer.h"

namespace norv::test {

struct RawZipEntry {
    std::string name;
    std::uint16_t method = 0;
    std::uint16_t dosTime = 0, dosDate = 0;
    std::uint32_t crc = 0, compressedSize = 0, size = 0;
    std::uint32_t localOffset = 0;
    std::size_t centralOffset = 0;  // of its central directory record
    std::uint16_t commentLength = 0;
};

struct RawZip {
    std::vector<RawZipEntry> entries;
    std::uint16_t commentLength = 0;
};

inline std::uint32_t readLe(const ByteBuffer& b, std::size_t at, int bytes) {
    std::uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | b.at(at + static_cast<std::size_t>(i));
    return v;
}

inline void writeLe32(ByteBuffer& b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b.at(at + static_cast<std::size_t>(i)) = static_cast<std::uint8_t>(v >> (8 * i));
}

// The central directory, read from the end-of-directory record.
inline RawZip rawZip(const ByteBuffer& b) {
    RawZip zip;
    std::size_t eocd = b.size() >= 22 ? b.size() - 22 : 0;
    while (eocd > 0 && readLe(b, eocd, 4) != 0x06054b50) --eocd;
    EXPECT_EQ(readLe(b, eocd, 4), 0x06054b50u) << "no end of central directory";
    const std::uint32_t count = readLe(b, eocd + 10, 2);
    zip.commentLength = static_cast<std::uint16_t>(readLe(b, eocd + 20, 2));
    std::size_t at = readLe(b, eocd + 16, 4);
    for (std::uint32_t i = 0; i < count; ++i) {
        EXPECT_EQ(readLe(b, at, 4), 0x02014b50u);
        RawZipEntry e;
        e.centralOffset = at;
        e.method = static_cast<std::uint16_t>(readLe(b, at + 10, 2));
        e.dosTime = static_cast<std::uint16_t>(readLe(b, at + 12, 2));
        e.dosDate = static_cast<std::uint16_t>(readLe(b, at + 14, 2));
        e.crc = readLe(b, at + 16, 4);
        e.compressedSize = readLe(b, at + 20, 4);
        e.size = readLe(b, at + 24, 4);
        const std::uint32_t nameLength = readLe(b, at + 28, 2);
        const std::uint32_t extraLength = readLe(b, at + 30, 2);
        e.commentLength = static_cast<std::uint16_t>(readLe(b, at + 32, 2));
        e.localOffset = readLe(b, at + 42, 4);
        e.name.assign(reinterpret_cast<const char*>(b.data() + at + 46), nameLength);
        zip.entries.push_back(e);
        at += 46 + nameLength + extraLength + e.commentLength;
    }
    return zip;
}

// Where the data of an entry starts, after its local header.
inline std::size_t entryDataOffset(const ByteBuffer& b, const RawZipEntry& e) {
    EXPECT_EQ(readLe(b, e.localOffset, 4), 0x04034b50u);
    return e.localOffset + 30 + readLe(b, e.localOffset + 26, 2) + readLe(b, e.localOffset + 28, 2);
}

// The stored (uncompressed) bytes of an entry.
inline ByteBuffer storedEntryData(const ByteBuffer& b, const RawZipEntry& e) {
    EXPECT_EQ(e.method, 0) << e.name;
    const std::size_t at = entryDataOffset(b, e);
    return ByteBuffer(b.begin() + static_cast<std::ptrdiff_t>(at),
                      b.begin() + static_cast<std::ptrdiff_t>(at + e.size));
}

// The stored bytes of the first entry of that name.
inline ByteBuffer storedEntry(const ByteBuffer& archive, const std::string& name) {
    for (const RawZipEntry& e : rawZip(archive).entries)
        if (e.name == name) return storedEntryData(archive, e);
    ADD_FAILURE() << "no entry " << name;
    return {};
}

inline std::string storedEntryText(const ByteBuffer& archive, const std::string& name) {
    const ByteBuffer data = storedEntry(archive, name);
    return std::string(data.begin(), data.end());
}

// Makes the named entry claim `size` uncompressed bytes, in its local header
// and in the central directory alike.
inline void declareSize(ByteBuffer& b, const std::string& name, std::uint32_t size) {
    for (const RawZipEntry& e : rawZip(b).entries) {
        if (e.name != name) continue;
        writeLe32(b, e.localOffset + 22, size);
        writeLe32(b, e.centralOffset + 24, size);
    }
}

// The moment a DOS date and time stand for, in local time.
inline std::time_t dosTimeToTime(std::uint16_t date, std::uint16_t time) {
    std::tm t{};
    t.tm_year = ((date >> 9) & 0x7F) + 80;
    t.tm_mon = ((date >> 5) & 0x0F) - 1;
    t.tm_mday = date & 0x1F;
    t.tm_hour = (time >> 11) & 0x1F;
    t.tm_min = (time >> 5) & 0x3F;
    t.tm_sec = (time & 0x1F) * 2;
    t.tm_isdst = -1;
    return std::mktime(&t);
}

struct NamedBytes {
    std::string name;
    ByteBuffer data;
};

// The bytes of an archive built in memory by `addEntries`.
template <typename AddEntries>
ByteBuffer zipBytes(AddEntries addEntries) {
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* target = zip_source_buffer_create(nullptr, 0, 0, &error);
    zip_source_keep(target);
    zip_t* zip = zip_open_from_source(target, ZIP_TRUNCATE, &error);
    EXPECT_NE(zip, nullptr);
    addEntries(zip);
    EXPECT_EQ(zip_close(zip), 0);
    zip_stat_t stat;
    zip_stat_init(&stat);
    zip_source_stat(target, &stat);
    ByteBuffer bytes(stat.size);
    zip_source_open(target);
    zip_source_read(target, bytes.data(), bytes.size());
    zip_source_close(target);
    zip_source_free(target);
    return bytes;
}

// An archive as another tool writes it: every entry deflated (or stored when
// `method` says so), in the order given.
inline ByteBuffer otherToolZip(const std::vector<NamedBytes>& entries, std::int32_t method = ZIP_CM_DEFLATE) {
    return zipBytes([&](zip_t* zip) {
        for (const NamedBytes& entry : entries) {
            zip_source_t* data = zip_source_buffer(zip, entry.data.data(), entry.data.size(), 0);
            const zip_int64_t index = zip_file_add(zip, entry.name.c_str(), data, 0);
            EXPECT_GE(index, 0) << entry.name;
            zip_set_file_compression(zip, static_cast<zip_uint64_t>(index), method, 9);
        }
    });
}

inline ByteBuffer bytesOf(const std::string& text) { return ByteBuffer(text.begin(), text.end()); }

}  // namespace norv::test
