#pragma once
// ZIP archives held in memory. Writing stores every entry uncompressed, at the
// archive's root, in the order given. Reading takes any standard archive with
// stored or deflated entries; an entry is read whole or piece by piece with
// its CRC checked, and refused when it declares or yields more bytes than the
// caller allows, or declares more than 64 MiB at over 100 times its
// compressed size.
#include <cstdint>
#include <ctime>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "io/byte_buffer.h"

typedef struct zip zip_t;
typedef struct zip_file zip_file_t;

namespace norv {

// The archive cannot be read or written; what() describes why.
class ZipError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct ZipEntry {
    std::string name;
    std::span<const std::uint8_t> data;
};

// An entry name as error descriptions quote it, cut short when long.
std::string quotedEntryName(std::string_view name);

// The whole archive: entries stored without compression, each with `modified`
// as its modification time, no comment and no folder entries.
ByteBuffer writeStoredZip(const std::vector<ZipEntry>& entries, std::time_t modified);

// An archive opened for reading. The bytes must outlive the reader.
class ZipReader {
public:
    // Throws ZipError when the bytes are empty or no readable ZIP archive.
    explicit ZipReader(std::span<const std::uint8_t> archive);
    ~ZipReader();
    ZipReader(const ZipReader&) = delete;
    ZipReader& operator=(const ZipReader&) = delete;

    // Names of the files in archive order; folder entries (names ending in
    // "/") are left out.
    const std::vector<std::string>& fileNames() const { return names_; }
    bool contains(std::string_view name) const;
    // The size the first file of that name declares; 0 when there is none.
    std::uint64_t declaredSize(std::string_view name) const;

    // The bytes of the first file of that name. Throws ZipError when there is
    // none, when it is larger than `limit` bytes or inflates too far, when it
    // yields more or fewer bytes than it declares, or when its data is
    // damaged or encrypted.
    ByteBuffer read(std::string_view name, std::uint64_t limit) const;

private:
    friend class ZipEntryReader;
    zip_t* zip_ = nullptr;
    std::vector<std::string> names_;
    std::vector<std::uint64_t> indices_;  // archive index of each name
};

// One file of an archive read in order, piece by piece, with the checks of
// ZipReader::read: its size is checked when it is opened, and its CRC and
// the count of its bytes by the read that reaches its end. The reader must
// outlive it.
class ZipEntryReader {
public:
    // Throws ZipError as ZipReader::read does before reading.
    ZipEntryReader(const ZipReader& zip, std::string_view name, std::uint64_t limit);
    ~ZipEntryReader();
    ZipEntryReader(const ZipEntryReader&) = delete;
    ZipEntryReader& operator=(const ZipEntryReader&) = delete;

    const std::string& name() const { return name_; }
    // The bytes the entry declares.
    std::uint64_t size() const { return size_; }
    // Bytes read since the start.
    std::uint64_t position() const { return position_; }
    // Up to `capacity` (> 0) bytes from the position on; 0 once the whole entry
    // has been read and checked. Throws ZipError when the data is damaged or
    // is not as long as declared.
    std::size_t read(std::uint8_t* to, std::size_t capacity);
    // Back to the first byte: the entry is inflated again from its start.
    void rewind();

private:
    [[noreturn]] void fail(const std::string& why) const;

    zip_t* zip_;
    std::uint64_t index_;
    std::string name_;
    std::uint64_t size_ = 0;
    std::uint64_t position_ = 0;
    zip_file_t* file_ = nullptr;
};

}  // namespace norv
