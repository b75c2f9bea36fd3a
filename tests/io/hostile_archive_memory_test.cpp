// Archives made to exhaust memory are refused cheaply. What one costs is
// measured in a child process of its own (fork, then getrusage's peak
// resident size there), so that nothing else this test program holds counts.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <stdexcept>

#include "audio/engine/audio_buffer.h"
#include "audio/engine/decoder_fixture.h"
#include "audio/engine/decoding/decoder.h"
#include "hostile_archives_fixture.h"
#include "io/project_archive_format.h"
#include "io/project_document.h"
#include "io/wav_encoder.h"

namespace norv::test {
namespace {

constexpr long kMostGrowthKb = 200 * 1024;

struct ChildOutcome {
    bool refused = false;
    std::size_t channels = 0;  // of the sample read, when it was not refused
    std::size_t frames = 0;
    bool asExpected = false;  // what `check` says of the sample
    long growthKb = 0;
    char description[256] = {};
};

using SampleCheck = std::function<bool(const engine::AudioBuffer&)>;
using SampleRead = std::function<std::shared_ptr<engine::AudioBuffer>()>;

long peakResidentKb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Reads a sample in a child process: whether it was refused (readSample threw), why,
// how far the peak resident size grew while it was read, and what `check`
// says of the sample read (asked afterwards).
ChildOutcome readInChild(const SampleRead& readSample, const SampleCheck& check = {}) {
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) return {};
    const pid_t child = fork();
    if (child == 0) {
        close(pipeEnds[0]);
        ChildOutcome outcome;
        const long before = peakResidentKb();
        try {
            const std::shared_ptr<engine::AudioBuffer> sample = readSample();
            outcome.growthKb = peakResidentKb() - before;
            outcome.channels = sample->numberOfChannels();
            outcome.frames = sample->length();
            outcome.asExpected = check && check(*sample);
        } catch (const std::runtime_error& e) {  // ProjectLoadError, DecodeError
            outcome.growthKb = peakResidentKb() - before;
            outcome.refused = true;
            std::strncpy(outcome.description, e.what(), sizeof outcome.description - 1);
        }
        const ssize_t written = write(pipeEnds[1], &outcome, sizeof outcome);
        _exit(written == sizeof outcome ? 0 : 1);
    }
    close(pipeEnds[1]);
    ChildOutcome outcome;
    const ssize_t got = read(pipeEnds[0], &outcome, sizeof outcome);
    close(pipeEnds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_EQ(got, static_cast<ssize_t>(sizeof outcome));
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    return outcome;
}

ChildOutcome readInChild(const ByteBuffer& archive, const SampleCheck& check = {}) {
    return readInChild([&] { return readProjectArchive(archive, 48000, 1280).sample; }, check);
}

// The file ffmpeg makes with these arguments (before the output's name).
ByteBuffer encoded(const std::string& arguments, const char* fileName) {
    engine::test::TempFolder folder;
    const std::string path = (folder.path() / fileName).string();
    EXPECT_TRUE(engine::test::runFfmpeg(arguments + " '" + path + "'")) << arguments;
    return engine::test::readFile(path);
}

struct LongSilence {
    const char* name;
    const char* entry;
    ByteBuffer file;
};

// Files under 1 MB of compressed silence that decode to more than 2 GiB at 48
// kHz: three hours of mono, or one and a half of stereo.
std::vector<LongSilence> longCompressedSilences() {
    std::vector<LongSilence> files;
    files.push_back({"a FLAC of 3.3 hours of silence", "audio.flac",
                     encoded("-f lavfi -i anullsrc=r=1000:cl=mono -t 12000 -c:a flac", "silence.flac")});
    files.push_back({"an Ogg Vorbis of 1.7 hours of stereo silence", "audio.ogg",
                     encoded("-f lavfi -i anullsrc=r=2000:cl=stereo -t 6000 -c:a libvorbis", "silence.ogg")});
    return files;
}

constexpr const char* kTooLong = "the audio is too long: more than 2 GiB once decoded";

ProjectDocument smallDocument() {
    ProjectDocument d;
    d.audioFileName = "loop.wav";
    Slice slice;
    slice.end = 0.2;
    d.slices = {slice};
    d.sequencerPattern[0][3] = StepState::Trigger;
    return d;
}

ByteBuffer smallWav() {
    std::vector<float> samples(4000);
    for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<float>(std::sin(0.01 * i));
    return encodeWavFile(samples, 16000);
}

// Two million pattern steps, then a required member missing at the end: the
// whole text is read before the refusal.
std::string hugePatternThenAFault() {
    std::string text = R"({"audioFileName": "a", "bpm": 120, "slices": [], "sequencerPattern": {)";
    for (int row = 0; row < kMaxSlicePositions; ++row) {
        text += (row ? ",\"" : "\"") + std::to_string(row) + "\":{";
        for (int step = 0; step < kMaxSteps; ++step) text += (step ? ",\"" : "\"") + std::to_string(step) + "\":\"flame\"";
        text += "}";
    }
    return text + "}}";
}

TEST(HostileArchiveMemory, EachRefusedArchiveUnder10MBCostsUnder200MB) {
    const ByteBuffer wav = smallWav();
    const std::string text = projectDocumentText(smallDocument());
    ASSERT_FALSE(readInChild(otherToolZip({{"audio.wav", wav}, {"project.json", bytesOf(text)}})).refused);

    std::vector<HostileArchive> cases = hostileArchives(wav, text);
    cases.push_back({"two million steps, then a fault",
                     otherToolZip({{"audio.wav", wav}, {"project.json", bytesOf(hugePatternThenAFault())}}),
                     "swingAmount is missing"});
    for (HostileArchive& c : gigabyteEntryArchives(text)) cases.push_back(std::move(c));
    for (const LongSilence& silence : longCompressedSilences())
        cases.push_back({silence.name, otherToolZip({{silence.entry, silence.file}, {"project.json", bytesOf(text)}}),
                         kTooLong});
    for (const HostileArchive& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_LT(c.archive.size(), std::size_t{10} << 20);
        const ChildOutcome outcome = readInChild(c.archive);
        EXPECT_TRUE(outcome.refused);
        EXPECT_NE(std::strstr(outcome.description, c.detail), nullptr) << outcome.description;
        EXPECT_LT(outcome.growthKb, kMostGrowthKb);
        std::printf("%s: %zu bytes, %ld KB peak growth\n", c.name, c.archive.size(), outcome.growthKb);
    }
}

// A large archive another tool deflated loads bit for bit, costing little
// more than its decoded sample: the entry is never held inflated beside it.
TEST(HostileArchiveMemory, ALargeDeflatedArchiveLoadsBitForBitAtTheCostOfItsSample) {
    constexpr std::uint32_t kPieces = 100;  // of 1 MiB: 100 MiB of 16-bit audio at 48 kHz
    ByteBuffer ramp(std::size_t{1} << 20);
    for (std::size_t i = 0; i < ramp.size(); ++i) ramp[i] = static_cast<std::uint8_t>(i * 7);
    const std::uint32_t dataBytes = kPieces << 20;
    const ByteBuffer archive =
        craftedZip({deflatedRepeats("audio.wav", wavHeader(48000, dataBytes), ramp, kPieces),
                    storedCraftedEntry("project.json", bytesOf(projectDocumentText(smallDocument())))});
    const auto framesAsStored = [&](const engine::AudioBuffer& sample) {
        const float* frames = sample.getChannelData(0);
        for (std::size_t f = 0; f < sample.length(); ++f) {
            const std::size_t at = (2 * f) % ramp.size();
            const auto value = static_cast<std::int16_t>(ramp[at] | ramp[at + 1] << 8);
            if (frames[f] != static_cast<float>(value) / 32768.0f) return false;
        }
        return true;
    };
    const ChildOutcome outcome = readInChild(archive, framesAsStored);
    ASSERT_FALSE(outcome.refused) << outcome.description;
    EXPECT_EQ(outcome.frames, dataBytes / 2);
    EXPECT_TRUE(outcome.asExpected);
    const long sampleKb = static_cast<long>(outcome.frames * sizeof(float) / 1024);
    EXPECT_LT(outcome.growthKb, sampleKb + 64 * 1024) << "the sample takes " << sampleKb << " KB";
    std::printf("%zu bytes, %ld KB peak growth for a sample of %ld KB\n", archive.size(), outcome.growthKb, sampleKb);
}

// The sample's other channels made to exhaust memory are left out as cheaply,
// and the project loads with its first channel.
TEST(HostileArchiveMemory, OtherChannelsMadeToExhaustMemoryAreLeftOutCheaply) {
    const ByteBuffer wav = smallWav();
    const std::string text = projectDocumentText(smallDocument());
    ByteBuffer oneHertz = wavHeader(16000, 400000);
    oneHertz.resize(oneHertz.size() + 400000, 0x21);
    oneHertz = withDeclaredRate(oneHertz, 1);
    const struct {
        const char* name;
        ByteBuffer archive;
    } cases[] = {
        {"a 1 MB bomb of zeros", zipBytes([&](zip_t* zip) {
             zip_file_add(zip, "audio.wav", zip_source_buffer(zip, wav.data(), wav.size(), 0), 0);
             zip_file_add(zip, "project.json", zip_source_buffer(zip, text.data(), text.size(), 0), 0);
             addZerosWav(zip, "audio-channels.wav", 0x40000000u);
         })},
        {"a WAV declaring 1 Hz",
         otherToolZip({{"audio.wav", wav}, {"project.json", bytesOf(text)}, {"audio-channels.wav", oneHertz}})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_LT(c.archive.size(), std::size_t{10} << 20);
        const ChildOutcome outcome = readInChild(c.archive);
        EXPECT_FALSE(outcome.refused) << outcome.description;
        EXPECT_EQ(outcome.channels, 1u);
        EXPECT_LT(outcome.growthKb, kMostGrowthKb);
        std::printf("%s: %zu bytes, %ld KB peak growth\n", c.name, c.archive.size(), outcome.growthKb);
    }
}

// The decoder counting first refuses such audio as cheaply from any input
// (an import decodes once: the second pass would cost every import its time).
TEST(HostileArchiveMemory, ACompressedFileThatCannotFitIsRefusedCheaplyWhenCountedFirst) {
    for (const LongSilence& silence : longCompressedSilences()) {
        SCOPED_TRACE(silence.name);
        const ChildOutcome outcome = readInChild([&] {
            engine::MemoryInput input(silence.file.data(), silence.file.size());
            engine::DecodeLimits limits;
            limits.countFirst = true;
            return engine::decodeAudio(input, 48000, nullptr, limits);
        });
        EXPECT_TRUE(outcome.refused);
        EXPECT_STREQ(outcome.description, kTooLong);
        EXPECT_LT(outcome.growthKb, kMostGrowthKb);
        std::printf("%s: %zu bytes, %ld KB peak growth\n", silence.name, silence.file.size(), outcome.growthKb);
    }
}

// A compressed entry that fits loads bit for bit, costing little more than
// its decoded sample: counting its frames first keeps none of them.
TEST(HostileArchiveMemory, ALongFlacEntryLoadsBitForBitAtTheCostOfItsSample) {
    constexpr std::size_t kFrames = 48000 * 120;
    const auto value = [](std::size_t f) {
        return static_cast<std::int16_t>(std::lround(12000 * std::sin(0.003 * f) + 500 * std::sin(0.7 * f)));
    };
    ByteBuffer wav = wavHeader(48000, kFrames * 2);
    for (std::size_t f = 0; f < kFrames; ++f) {
        const auto v = static_cast<std::uint16_t>(value(f));
        wav.insert(wav.end(), {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8)});
    }
    engine::test::TempFolder folder;
    const std::string wavPath = (folder.path() / "ramp.wav").string();
    {
        std::ofstream out(wavPath, std::ios::binary);
        out.write(reinterpret_cast<const char*>(wav.data()), static_cast<std::streamsize>(wav.size()));
    }
    const ByteBuffer flac = encoded("-i '" + wavPath + "' -c:a flac", "ramp.flac");
    const ByteBuffer archive =
        otherToolZip({{"audio.flac", flac}, {"project.json", bytesOf(projectDocumentText(smallDocument()))}});
    const auto framesAsStored = [&](const engine::AudioBuffer& sample) {
        const float* frames = sample.getChannelData(0);
        for (std::size_t f = 0; f < sample.length(); ++f)
            if (frames[f] != static_cast<float>(value(f)) / 32768.0f) return false;
        return true;
    };
    const ChildOutcome outcome = readInChild(archive, framesAsStored);
    ASSERT_FALSE(outcome.refused) << outcome.description;
    EXPECT_EQ(outcome.frames, kFrames);
    EXPECT_TRUE(outcome.asExpected);
    const long sampleKb = static_cast<long>(outcome.frames * sizeof(float) / 1024);
    EXPECT_LT(outcome.growthKb, sampleKb + 64 * 1024) << "the sample takes " << sampleKb << " KB";
    std::printf("%zu bytes, %ld KB peak growth for a sample of %ld KB\n", archive.size(), outcome.growthKb, sampleKb);
}

}  // namespace
}  // namespace norv::test
