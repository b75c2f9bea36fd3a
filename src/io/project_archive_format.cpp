/*
 * Builds a project archive in memory and reads one back into a LoadedProject. Reading takes the
 * document first, then the sample's own entry, then its other channels, and last the waveform
 * cache, which can only be judged against the decoded sample. ZIP and document errors, and a
 * sample that does not decode, reach the caller as ProjectLoadError. Other channels that do not
 * decode or match, and a cache that does not fit, cost only that part: the channels are noted in
 * leftOut and the cache is built anew.
 */
#include "io/project_archive_format.h"

#include <algorithm>
#include <cmath>

#include "audio/engine/audio_buffer.h"
#include "audio/engine/decoding/decoder.h"
#include "audio/waveform_cache.h"
#include "io/wav_encoder.h"
#include "io/zip_archive.h"
#include "io/zip_entry_input.h"

namespace norv {
namespace {

constexpr const char* kDocumentEntry = kProjectDocumentEntry;
constexpr std::string_view kAudioPrefix = "audio.";

[[noreturn]] void unreadable(const std::string& description) {
    throw ProjectLoadError(ProjectLoadError::Kind::Unreadable, description);
}

// The "." in the prefix matters: "audio-channels.wav" has "-" in that place, so the entry of the
// other channels is never taken for the sample.
std::string firstAudioEntry(const ZipReader& zip) {
    for (const std::string& name : zip.fileNames())
        if (name.starts_with(kAudioPrefix)) return name;
    throw ProjectLoadError(ProjectLoadError::Kind::NoAudio, "the archive holds no entry named \"audio.*\"");
}

ProjectDocument readDocument(const ZipReader& zip) {
    if (!zip.contains(kDocumentEntry)) unreadable("the archive holds no \"project.json\"");
    // The limit goes into the read itself, so an oversized document is refused before it is
    // parsed.
    const ByteBuffer bytes = zip.read(kDocumentEntry, kMaxDocumentBytes);
    // The view points into `bytes`, which has to live until the parse has returned.
    return parseProjectDocument(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

// The audio of an entry, decoded as it is inflated, once the entry has been
// checked whole. Throws ZipError, engine::DecodeError and engine::DecodeStopped.
std::shared_ptr<engine::AudioBuffer> decodeEntry(const ZipReader& zip, const std::string& entry, double rate,
                                                 const ReadingControl& control, EntryShare share) {
    ZipEntryInput input(zip, entry, kMaxAudioEntryBytes, control, share);
    engine::DecodeLimits limits;
    limits.countFirst = true;  // a refused archive stays small, whatever its audio packs
    std::shared_ptr<engine::AudioBuffer> audio = engine::decodeAudio(input, rate, nullptr, limits);
    input.finish();
    return audio;
}

std::shared_ptr<engine::AudioBuffer> decodeSample(const ZipReader& zip, const std::string& entry, double rate,
                                                  const ReadingControl& control, EntryShare share) {
    // Only a decoding error is given the entry's name here; a ZipError passes through and is
    // translated in readProjectArchive.
    try {
        return decodeEntry(zip, entry, rate, control, share);
    } catch (const engine::DecodeError& e) {
        unreadable(quotedEntryName(entry) + " cannot be decoded: " + e.what());
    }
}

// The peak count a build with `target` peaks gives for n values (see buildWaveformLevel).
long long peakCount(long long n, long long target) { return n / std::max(1LL, n / target); }

// The window width a cache was built at is unknown, so each possible target is tried. The
// divisions are whole: 1000 values at target 300 give 1000 / 300 = 3 values per peak and 1000 / 3
// = 333 peaks. A target above n gives one value per peak, so n peaks; for n = 0 only a count of 0
// fits.
bool peakCountFits(long long count, long long n) {
    for (long long target = 1; target <= kWaveformMaxTarget; ++target)
        if (peakCount(n, target) == count) return true;
    return false;
}

// A NaN fails each of these comparisons and so makes the level implausible. An empty level passes;
// its length is peakCountFits's concern.
bool peaksPlausible(const WaveformLevel& peaks) {
    return std::all_of(peaks.begin(), peaks.end(),
                       [](const WaveformPeak& p) { return p.min <= 0 && p.max >= 0 && p.rms >= 0; });
}

// The sample with the channels of kOtherChannelsEntry after its own, or as
// it is (with the reason in `leftOut`) when they cannot be read or do not
// match it. The archive is otherwise whole, so they never fail the load.
std::shared_ptr<engine::AudioBuffer> withOtherChannels(const ZipReader& zip, std::shared_ptr<engine::AudioBuffer> first,
                                                       double rate, std::vector<std::string>& leftOut,
                                                       const ReadingControl& control, EntryShare share) {
    // An archive without this entry is an ordinary one-channel project, so nothing is noted in
    // `leftOut`.
    if (!zip.contains(kOtherChannelsEntry)) return first;
    std::shared_ptr<engine::AudioBuffer> others;
    try {
        others = decodeEntry(zip, kOtherChannelsEntry, rate, control, share);
    } catch (const std::runtime_error& e) {  // ZipError, DecodeError
        leftOut.push_back(quotedEntryName(kOtherChannelsEntry) + " cannot be read: " + e.what() +
                          "; the sample keeps one channel");
        return first;
    }
    // The copy below writes whole channels into a buffer of the first one's length, so unequal
    // lengths have to be turned away before it.
    if (others->length() != first->length()) {
        leftOut.push_back(quotedEntryName(kOtherChannelsEntry) + " holds " + std::to_string(others->length()) +
                          " frames where the sample has " + std::to_string(first->length()) +
                          "; the sample keeps one channel");
        return first;
    }
    // Two other channels make a buffer of three: the sample's channel 0 stays at 0 and the others
    // move up to 1 and 2. Only channel 0 of `first` is carried over.
    auto whole = engine::AudioBuffer::create(1 + others->numberOfChannels(), first->length(), first->sampleRate());
    const auto copy = [&](const engine::AudioBuffer& from, std::size_t c, std::size_t to) {
        std::copy_n(from.getChannelData(c), from.length(), whole->getChannelData(to));
    };
    copy(*first, 0, 0);
    for (std::size_t c = 0; c < others->numberOfChannels(); ++c) copy(*others, c, c + 1);
    return whole;
}

}  // namespace

// The spans refer to the sample's own frames, so the sample has to outlive them. A mono sample
// gives an empty list, which buildProjectArchive takes as no extra entry.
std::vector<std::span<const float>> otherChannels(const engine::AudioBuffer& sample) {
    std::vector<std::span<const float>> channels;
    for (std::size_t c = 1; c < sample.numberOfChannels(); ++c)
        channels.emplace_back(sample.getChannelData(c), sample.length());
    return channels;
}

std::string audioEntryName(std::string_view shownName) {
    const std::size_t dot = shownName.rfind('.');
    // "drums" gives "audio.drums", "drums." gives just "audio.", and "a.b/c" gives "audio.bc".
    // Each still begins with the prefix firstAudioEntry looks for.
    std::string extension(dot == std::string_view::npos ? shownName : shownName.substr(dot + 1));
    // A separator would put the entry in a folder, where no load finds it.
    std::erase_if(extension, [](char c) { return c == '/' || c == '\\'; });
    return std::string(kAudioPrefix) + extension;
}

ByteBuffer buildProjectArchive(const ProjectDocument& document, const engine::AudioBuffer& sample,
                               std::time_t modified) {
    const ByteBuffer wav = encodeWavFile(std::span<const float>(sample.getChannelData(0), sample.length()),
                                         static_cast<std::uint32_t>(std::lround(sample.sampleRate())));
    const std::string text = projectDocumentText(document);
    const auto textBytes = std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
    std::vector<ZipEntry> entries{{audioEntryName(document.audioFileName), wav}, {kDocumentEntry, textBytes}};
    const std::vector<std::span<const float>> others = otherChannels(sample);
    // Declared outside the block so that its bytes still exist when writeStoredZip runs, as `wav`
    // and `text` do for their entries.
    ByteBuffer othersWav;
    if (!others.empty()) {
        othersWav = encodeWavChannels(others, static_cast<std::uint32_t>(std::lround(sample.sampleRate())));
        entries.push_back({kOtherChannelsEntry, othersWav});
    }
    return writeStoredZip(entries, modified);
}

bool waveformCacheFitsSample(const WaveformCache& cache, const engine::AudioBuffer& sample) {
    if (cache.sampleRate != sample.sampleRate()) return false;
    // Half a frame at 48000 Hz is about 0.00001 s, enough to absorb rounding but not a sample that
    // is one frame longer.
    if (std::fabs(cache.duration - sample.duration()) >= 0.5 / sample.sampleRate()) return false;
    // The same number of levels, together with finding each known level below, leaves no room for
    // an extra one.
    if (cache.levels.size() != std::size(kWaveformLevels)) return false;
    const auto n = static_cast<long long>(sample.length());
    for (int level : kWaveformLevels) {
        const auto it = cache.levels.find(level);
        if (it == cache.levels.end()) return false;
        if (!peakCountFits(static_cast<long long>(it->second.size()), n) || !peaksPlausible(it->second))
            return false;
    }
    return true;
}

bool isProjectArchive(std::span<const std::uint8_t> bytes) {
    try {
        return ZipReader(bytes).contains(kDocumentEntry);
    } catch (const ZipError&) {
        return false;
    }
}

LoadedProject readProjectArchive(std::span<const std::uint8_t> archive, double sampleRate, double windowWidth,
                                 const ReadingControl& control) {
    try {
        const ZipReader zip(archive);
        LoadedProject loaded;
        // Read before any audio, so a bad document is refused without the cost of decoding.
        loaded.document = readDocument(zip);
        const std::string audioEntry = firstAudioEntry(zip);
        // The progress runs over the two audio entries, which are nearly all of the work.
        const std::uint64_t audioBytes = zip.declaredSize(audioEntry);
        const std::uint64_t othersBytes = zip.contains(kOtherChannelsEntry) ? zip.declaredSize(kOtherChannelsEntry) : 0;
        // Entries declaring 100 and 300 bytes give a total of 400, with the sample's share
        // starting at 0 and the other channels' at 100. The total is at least 1 even when both
        // declare nothing.
        const std::uint64_t total = std::max<std::uint64_t>(audioBytes + othersBytes, 1);
        loaded.sample = decodeSample(zip, audioEntry, sampleRate, control, {0, total});
        // The document's reasons move over first, so that withOtherChannels adds its own after
        // them; the document's list is not to be used afterwards.
        loaded.leftOut = std::move(loaded.document.leftOut);
        loaded.sample = withOtherChannels(zip, std::move(loaded.sample), sampleRate, loaded.leftOut, control,
                                          {audioBytes, total});

        loaded.waveformCache = loaded.document.waveformCache;
        // A replaced cache goes into loaded.waveformCache only; the document keeps its stored one,
        // so drawing has to use the former.
        if (!loaded.waveformCache || !waveformCacheFitsSample(*loaded.waveformCache, *loaded.sample))
            loaded.waveformCache = generateWaveformCache(*loaded.sample, kWaveformPixelsPerLevel, windowWidth);
        return loaded;
    } catch (const ZipError& e) {
        // The ProjectLoadError thrown by the helpers, NoAudio included, matches neither handler
        // and leaves with its kind unchanged.
        unreadable(e.what());
    } catch (const ProjectFormatError& e) {
        unreadable(e.what());
    }
}

}  // namespace norv
