#include "io/zip_archive.h"

#include <zip.h>

#include <algorithm>
#include <memory>
#include <utility>

namespace norv {
namespace {

// Data is read in chunks and appended to a buffer reserved up to
// kReadReserve at first, so only bytes that really come are touched.
constexpr std::size_t kReadChunk = std::size_t{1} << 20;
constexpr std::size_t kReadReserve = std::size_t{64} << 20;
// An entry may inflate to any size up to this; beyond it, to at most this
// many times its compressed size (a bomb of zeros inflates a thousandfold).
constexpr std::uint64_t kPlainlyInflatedBytes = std::uint64_t{64} << 20;
constexpr std::uint64_t kMostInflation = 100;

std::string errorText(zip_error_t& error) {
    std::string text = zip_error_strerror(&error);
    zip_error_fini(&error);
    return text;
}

std::string sourceErrorText(zip_source_t* source) { return zip_error_strerror(zip_source_error(source)); }

// "2 GiB", "64 MiB", or a count of bytes.
std::string sizeText(std::uint64_t bytes) {
    constexpr std::uint64_t kMiB = 1024 * 1024, kGiB = kMiB * 1024;
    if (bytes % kGiB == 0 && bytes > 0) return std::to_string(bytes / kGiB) + " GiB";
    if (bytes % kMiB == 0 && bytes > 0) return std::to_string(bytes / kMiB) + " MiB";
    return std::to_string(bytes) + " bytes";
}

struct SourceFree {
    void operator()(zip_source_t* source) const { zip_source_free(source); }
};
using SourcePtr = std::unique_ptr<zip_source_t, SourceFree>;

// All bytes of a source that holds a finished archive.
ByteBuffer readWholeSource(zip_source_t* source) {
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_source_stat(source, &stat) != 0 || !(stat.valid & ZIP_STAT_SIZE))
        throw ZipError("cannot size the archive: " + sourceErrorText(source));
    if (zip_source_open(source) != 0) throw ZipError("cannot read the archive: " + sourceErrorText(source));
    ByteBuffer bytes;
    bytes.reserve(stat.size);
    std::vector<std::uint8_t> chunk(kReadChunk);
    zip_int64_t got = 0;
    while ((got = zip_source_read(source, chunk.data(), chunk.size())) > 0)
        bytes.insert(bytes.end(), chunk.begin(), chunk.begin() + got);
    zip_source_close(source);
    if (got < 0 || bytes.size() != stat.size) throw ZipError("cannot read the archive: " + sourceErrorText(source));
    return bytes;
}

}  // namespace

std::string quotedEntryName(std::string_view name) {
    constexpr std::size_t kShown = 40;
    return "\"" + std::string(name.substr(0, kShown)) + (name.size() > kShown ? "...\"" : "\"");
}

ByteBuffer writeStoredZip(const std::vector<ZipEntry>& entries, std::time_t modified) {
    zip_error_t error;
    zip_error_init(&error);
    SourcePtr target(zip_source_buffer_create(nullptr, 0, 0, &error));
    if (!target) throw ZipError("cannot create the archive: " + errorText(error));
    zip_source_keep(target.get());  // survives zip_close, which writes into it

    zip_t* zip = zip_open_from_source(target.get(), ZIP_TRUNCATE, &error);
    if (!zip) {
        zip_source_free(target.get());  // the reference zip_open_from_source did not take
        throw ZipError("cannot create the archive: " + errorText(error));
    }
    zip_error_fini(&error);
    for (const ZipEntry& entry : entries) {
        zip_source_t* data = zip_source_buffer(zip, entry.data.data(), entry.data.size(), 0);
        const zip_int64_t index =
            data ? zip_file_add(zip, entry.name.c_str(), data, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE) : -1;
        if (index < 0) {
            if (data) zip_source_free(data);
            const std::string why = zip_strerror(zip);
            zip_discard(zip);
            throw ZipError("cannot add " + quotedEntryName(entry.name) + " to the archive: " + why);
        }
        zip_set_file_compression(zip, static_cast<zip_uint64_t>(index), ZIP_CM_STORE, 0);
        zip_file_set_mtime(zip, static_cast<zip_uint64_t>(index), modified, 0);
    }
    if (zip_close(zip) != 0) {
        const std::string why = zip_strerror(zip);
        zip_discard(zip);
        throw ZipError("cannot write the archive: " + why);
    }
    return readWholeSource(target.get());
}

ZipReader::ZipReader(std::span<const std::uint8_t> archive) {
    // libzip takes an empty buffer for an empty archive; an empty file is no archive.
    if (archive.empty()) throw ZipError("the file is empty");
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = zip_source_buffer_create(archive.data(), archive.size(), 0, &error);
    if (!source) throw ZipError("cannot read the archive: " + errorText(error));
    zip_ = zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error);
    if (!zip_ && zip_error_code_zip(&error) == ZIP_ER_EXISTS) {
        // Two entries of one name, which the consistency check refuses:
        // opened without it, and the first of a name is the one read.
        zip_error_fini(&error);
        zip_error_init(&error);
        zip_ = zip_open_from_source(source, ZIP_RDONLY, &error);
    }
    if (!zip_) {
        zip_source_free(source);
        throw ZipError("not a readable ZIP archive (" + errorText(error) + ")");
    }
    zip_error_fini(&error);

    const zip_int64_t count = zip_get_num_entries(zip_, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        const char* name = zip_get_name(zip_, static_cast<zip_uint64_t>(i), 0);
        if (!name) continue;
        std::string text(name);
        if (!text.empty() && text.back() == '/') continue;
        names_.push_back(std::move(text));
        indices_.push_back(static_cast<std::uint64_t>(i));
    }
}

ZipReader::~ZipReader() {
    if (zip_) zip_discard(zip_);
}

bool ZipReader::contains(std::string_view name) const {
    return std::find(names_.begin(), names_.end(), name) != names_.end();
}

std::uint64_t ZipReader::declaredSize(std::string_view name) const {
    const auto it = std::find(names_.begin(), names_.end(), name);
    if (it == names_.end()) return 0;
    zip_stat_t stat;
    zip_stat_init(&stat);
    const bool sized = zip_stat_index(zip_, indices_[static_cast<std::size_t>(it - names_.begin())], 0, &stat) == 0 &&
                       (stat.valid & ZIP_STAT_SIZE);
    return sized ? stat.size : 0;
}

ByteBuffer ZipReader::read(std::string_view name, std::uint64_t limit) const {
    ZipEntryReader entry(*this, name, limit);
    // The buffer grows with the data that really comes: a header may claim
    // far more than the archive holds.
    ByteBuffer bytes;
    bytes.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(entry.size(), kReadReserve)));
    std::vector<std::uint8_t> chunk(kReadChunk);
    while (const std::size_t got = entry.read(chunk.data(), chunk.size()))
        bytes.insert(bytes.end(), chunk.begin(), chunk.begin() + static_cast<std::ptrdiff_t>(got));
    return bytes;
}

ZipEntryReader::ZipEntryReader(const ZipReader& zip, std::string_view name, std::uint64_t limit)
    : zip_(zip.zip_), name_(name) {
    const auto it = std::find(zip.names_.begin(), zip.names_.end(), name);
    if (it == zip.names_.end()) throw ZipError("the archive holds no " + quotedEntryName(name));
    index_ = zip.indices_[static_cast<std::size_t>(it - zip.names_.begin())];

    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_stat_index(zip_, index_, 0, &stat) != 0 || !(stat.valid & ZIP_STAT_SIZE))
        fail(zip_strerror(zip_));
    if (stat.size > limit) throw ZipError(quotedEntryName(name) + " is larger than " + sizeText(limit));
    if (stat.size > kPlainlyInflatedBytes && (stat.valid & ZIP_STAT_COMP_SIZE) &&
        stat.size / kMostInflation > stat.comp_size)
        throw ZipError(quotedEntryName(name) + " inflates to more than " + std::to_string(kMostInflation) +
                       " times its compressed size");
    size_ = stat.size;
    rewind();
}

ZipEntryReader::~ZipEntryReader() {
    if (file_) zip_fclose(file_);
}

void ZipEntryReader::fail(const std::string& why) const {
    throw ZipError("cannot read " + quotedEntryName(name_) + ": " + why);
}

void ZipEntryReader::rewind() {
    if (file_) zip_fclose(std::exchange(file_, nullptr));
    position_ = 0;
    file_ = zip_fopen_index(zip_, index_, 0);
    if (!file_) fail(zip_strerror(zip_));
}

std::size_t ZipEntryReader::read(std::uint8_t* to, std::size_t capacity) {
    if (!file_) fail("the entry is closed after an error");
    // At the declared end one byte more is asked for, to notice data that
    // does not stop where it says; the read that finds the end checks the CRC.
    std::uint8_t beyond = 0;
    const bool atEnd = position_ == size_;
    const std::uint64_t room = atEnd ? 1 : std::min<std::uint64_t>(capacity, size_ - position_);
    const zip_int64_t got = zip_fread(file_, atEnd ? &beyond : to, room);
    std::string failure;
    if (got < 0) failure = zip_error_strerror(zip_file_get_error(file_));
    else if (got > 0 && atEnd) failure = "more data than its declared size";
    else if (got == 0 && !atEnd) failure = "less data than its declared size";
    if (!failure.empty()) {
        zip_fclose(std::exchange(file_, nullptr));
        fail(failure);
    }
    if (atEnd) return 0;
    position_ += static_cast<std::uint64_t>(got);
    return static_cast<std::size_t>(got);
}

}  // namespace norv
