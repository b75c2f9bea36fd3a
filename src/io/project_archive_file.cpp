/*
 * Writes a project as a zip archive of uncompressed entries: the sample's first channel as a WAV
 * file, the document text, and a second WAV file when there are other channels. The WAV data is
 * never held whole in memory: libzip calls wavSource, which has a WavStream encode just the bytes
 * asked for. Adding an entry only registers its source; the reading, and with it progress and
 * cancelling, happens inside zip_close.
 */
#include "io/project_archive_file.h"

#include <QFile>

#include <zip.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "audio/engine/audio_buffer.h"
#include "io/project_archive_format.h"
#include "io/wav_encoder.h"

namespace norv {
namespace {

// Must equal the length of what pcm16WavHeader returns: fill reads the header up to this index and
// takes all later bytes as samples.
constexpr std::size_t kHeaderBytes = 44;

// A WAV file of channels of the sample, encoded piece by piece as libzip reads it.
struct WavStream {
    ByteBuffer header;
    // Views only; the sample data must stay alive and unchanged until libzip has finished reading.
    std::vector<std::span<const float>> channels;
    std::uint64_t size = 0;
    std::uint64_t position = 0;
    WorkProgress* progress = nullptr;
    double bytesBefore = 0;  // of the archive's entries written before this one
    double archiveBytes = 1;
    bool cancelled = false;
    zip_error_t error{};

    // No file at all without channels.
    WavStream(std::vector<std::span<const float>> of, double sampleRate) : channels(std::move(of)) {
        zip_error_init(&error);
        if (channels.empty()) return;
        const auto count = static_cast<unsigned>(channels.size());
        const std::size_t frames = channels[0].size();
        header = pcm16WavHeader(frames, count, static_cast<std::uint32_t>(std::lround(sampleRate)));
        // Two channels of 1000 frames give 44 + 2 * 2 * 1000 = 4044 bytes. Starting from a 64-bit
        // 2 keeps the product from wrapping at 32 bits.
        size = kHeaderBytes + std::uint64_t{2} * count * frames;
    }
    ~WavStream() { zip_error_fini(&error); }
    WavStream(const WavStream&) = delete;
    WavStream& operator=(const WavStream&) = delete;

    // Positions and counts are in 16-bit samples across the interleaved channels, not in frames.
    void encode(std::uint64_t firstSample, std::uint64_t count, std::uint8_t* out) const {
        encodePcm16Interleaved(channels, firstSample, count, out);
    }

    // Fills `out` from the current position on; the 16-bit samples start at byte 44.
    void fill(std::uint8_t* out, std::uint64_t length) {
        while (length > 0 && position < kHeaderBytes) {
            *out++ = header[position++];
            --length;
        }
        std::uint64_t sampleByte = position - kHeaderBytes;
        // A read may start or end in the middle of a sample. From position 47 with 4 bytes wanted,
        // sampleByte is 3: the high byte of sample 1 goes out, then sample 2 whole, then the low
        // byte of sample 3, leaving position at 51 for the next read to begin with that sample's
        // high byte.
        if (length > 0 && sampleByte % 2 == 1) {  // the high byte of a sample begun before
            std::uint8_t pair[2];
            encode(sampleByte / 2, 1, pair);
            *out++ = pair[1];
            --length;
            ++position;
            ++sampleByte;
        }
        const std::uint64_t whole = length / 2;
        encode(sampleByte / 2, whole, out);
        out += 2 * whole;
        position += 2 * whole;
        if (length % 2 == 1) {
            std::uint8_t pair[2];
            encode(sampleByte / 2 + whole, 1, pair);
            *out = pair[0];
            ++position;
        }
    }
};

zip_int64_t wavSource(void* user, void* data, zip_uint64_t length, zip_source_cmd_t command) {
    auto& wav = *static_cast<WavStream*>(user);
    switch (command) {
    case ZIP_SOURCE_OPEN:
        // Each opening starts again at the header, so the source can be read more than once.
        wav.position = 0;
        return 0;
    case ZIP_SOURCE_READ: {
        // The -1 makes zip_close fail; the flag is what later tells a cancel from a real error.
        if (wav.progress->cancelRequested()) {
            wav.cancelled = true;
            zip_error_set(&wav.error, ZIP_ER_CANCELLED, 0);
            return -1;
        }
        const std::uint64_t n = std::min<std::uint64_t>(length, wav.size - wav.position);
        wav.fill(static_cast<std::uint8_t*>(data), n);
        // With 600 bytes of first WAV, 100 of text and 300 of other channels, the second stream at
        // position 150 reports (700 + 150) / 1000 = 0.85.
        wav.progress->setFraction((wav.bytesBefore + static_cast<double>(wav.position)) / wav.archiveBytes);
        return static_cast<zip_int64_t>(n);
    }
    // Nothing to release: the stream is a local of writeProjectArchiveFile, not owned by libzip.
    case ZIP_SOURCE_CLOSE:
    case ZIP_SOURCE_FREE:
        return 0;
    case ZIP_SOURCE_STAT: {
        auto* stat = static_cast<zip_stat_t*>(data);
        zip_stat_init(stat);
        stat->size = wav.size;
        stat->valid |= ZIP_STAT_SIZE;
        return sizeof(zip_stat_t);
    }
    case ZIP_SOURCE_ERROR:
        return zip_error_to_data(&wav.error, data, length);
    // Seeking is not offered, so fill can rely on reads that follow one another from the opening
    // on.
    case ZIP_SOURCE_SUPPORTS:
        return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT,
                                              ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, -1);
    default:
        zip_error_set(&wav.error, ZIP_ER_OPNOTSUPP, 0);
        return -1;
    }
}

// Adds `source` as a stored entry; false (the source freed) when libzip refuses it.
bool addStoredEntry(zip_t* zip, const std::string& name, zip_source_t* source, std::time_t modified) {
    const zip_int64_t index =
        source ? zip_file_add(zip, name.c_str(), source, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE) : -1;
    if (index < 0) {
        // libzip takes over the source only when the entry is added; after a refusal it still
        // belongs to the caller.
        if (source) zip_source_free(source);
        return false;
    }
    zip_set_file_compression(zip, static_cast<zip_uint64_t>(index), ZIP_CM_STORE, 0);
    zip_file_set_mtime(zip, static_cast<zip_uint64_t>(index), modified, 0);
    return true;
}

}  // namespace

WriteOutcome writeProjectArchiveFile(const QString& path, const ProjectDocument& document,
                                     const engine::AudioBuffer& sample, std::time_t modified,
                                     WorkProgress& progress) {
    // The text and both streams must outlive zip_close: zip_source_buffer keeps a pointer to the
    // text without copying it, and the streams are read only then.
    const std::string text = projectDocumentText(document);
    WavStream wav({std::span<const float>(sample.getChannelData(0), sample.length())}, sample.sampleRate());
    WavStream others(otherChannels(sample), sample.sampleRate());
    const bool withOthers = !others.channels.empty();
    const double archiveBytes = static_cast<double>(wav.size + text.size() + (withOthers ? others.size : 0));
    for (WavStream* stream : {&wav, &others}) {
        stream->progress = &progress;
        stream->archiveBytes = archiveBytes;
    }
    // Follows the order in which the entries are added below; a change there must be matched here
    // or the progress jumps.
    others.bytesBefore = static_cast<double>(wav.size + text.size());

    int code = 0;
    zip_t* zip = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!zip) {
        zip_error_t error;
        zip_error_init_with_code(&error, code);
        const QString why = QString::fromUtf8(zip_error_strerror(&error));
        zip_error_fini(&error);
        return WriteOutcome::failure(why);
    }
    const bool added =
        addStoredEntry(zip, audioEntryName(document.audioFileName), zip_source_function(zip, wavSource, &wav),
                       modified) &&
        addStoredEntry(zip, kProjectDocumentEntry, zip_source_buffer(zip, text.data(), text.size(), 0), modified) &&
        (!withOthers ||
         addStoredEntry(zip, kOtherChannelsEntry, zip_source_function(zip, wavSource, &others), modified));
    // zip_close writes a temporary file beside `path` and renames it into place.
    const bool closed = added && zip_close(zip) == 0;
    WriteOutcome outcome = WriteOutcome::success();
    if (closed) progress.setFraction(1.0);
    if (!closed) {
        // The message is copied before zip_discard, which frees the archive that holds it.
        // Discarding drops all changes, so after a failure or a cancel the file at `path` is left
        // as it was.
        outcome = wav.cancelled || others.cancelled ? WriteOutcome::cancelled()
                                                    : WriteOutcome::failure(QString::fromUtf8(zip_strerror(zip)));
        zip_discard(zip);
    }
    return outcome;
}

}  // namespace norv
