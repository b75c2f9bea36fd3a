// Writes the seed corpus of project_archive_fuzz into the folder given:
// archives of a few projects as the program saves them and as another tool
// deflates them, their documents alone (packed by the target with a valid
// sample), a document followed by a NUL and the sample's WAV bytes (packed
// with those as the audio entry), a large project, a document that leaves
// out what it may, one whose scenes and volume cannot be read, an archive of
// a stereo sample, an archive whose audio entry is a bomb of zeros, and
// deflated audio entries longer than what the decoder holds at hand.
#include <zip.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "audio/waveform_cache.h"
#include "fuzz_project.h"
#include "io/project_archive_format.h"
#include "io/project_document.h"

namespace {

using namespace norv;

void writeFile(const std::string& path, const void* data, std::size_t size) {
    std::ofstream out(path, std::ios::binary);
    out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
}

ProjectDocument fullDocument(const engine::AudioBuffer& sample) {
    ProjectDocument d;
    d.audioFileName = "drüms (...).mp3";
    d.bpm = 97;
    d.swingAmount = 33.5;
    for (int i = 0; i < 4; ++i) {
        Slice s;
        s.start = 0.003 * i;
        s.end = 0.003 * i + 0.004;
        s.pitch = std::pow(2.0, (i * 7 - 10) / 12.0);
        s.volume = 0.25 * i;
        s.pan = -0.5 + 0.3 * i;
        s.enabled = i != 2;
        s.mode = i % 2 ? SliceMode::Loop : SliceMode::Shot;
        s.fadeIn = i * 30;
        s.fadeOut = i * 60;
        s.reverse = i == 1;
        d.slices.push_back(s);
    }
    d.slices.push_back({0.012, 0.006});  // edges the wrong way round
    for (int step = 0; step < 32; step += 3) d.sequencerPattern[0][step] = StepState::Trigger;
    d.sequencerPattern[2] = {{1, StepState::Flame}, {2, StepState::Empty}};
    d.sequencerPattern[40] = {};
    Effects effects;
    effects.compressor = {4.5, 60, false};
    effects.overdrive = {35, 80, true};
    effects.decimator = {6, 45, true};
    effects.reverb = {ReverbMode::Long, 12.5, true};
    effects.bypass = true;
    d.effects = effects;
    d.waveformCache = generateWaveformCache(sample, kWaveformPixelsPerLevel, fuzz::kWindowWidth);
    d.multiTempoSlices = std::vector<MultiTempoSlot>{{0, 90, 55, true, {}}, {3, 300, 0, false, {}}};
    d.sourceBpm = 96.5;
    d.stretchToTempo = true;
    d.currentScene = 2;
    d.scenes.emplace(kStoredScenes);
    for (std::size_t i = 0; i < kStoredScenes; ++i) {
        SceneDocument& scene = (*d.scenes)[i];
        scene.pattern = {{static_cast<int>(i), {{static_cast<int>(i), StepState::Trigger}, {20, StepState::Flame}}}};
        scene.mute = {{1, true}, {static_cast<int>(i), false}};
        scene.solo = {{static_cast<int>(i) % 3, true}};
        scene.stepCount = 8 + 4 * static_cast<int>(i % 7);
        scene.bpm = 70 + 10 * static_cast<double>(i);
    }
    d.masterVolume = 0.45;
    return d;
}

// Thousands of slices over a longer sample, rows and steps past what the
// grid shows, and members left out; no peak cache, which would dwarf the rest.
ProjectDocument largeDocument(const engine::AudioBuffer& sample) {
    ProjectDocument d;
    d.audioFileName = "long take.wav";
    const double duration = sample.duration();
    for (int i = 0; i < 2000; ++i) {
        Slice s;
        s.start = duration * i / 2000;
        s.end = std::min(duration, s.start + 0.01);
        if (i % 3 == 0) s.markAbsent(SliceMember::FadeIn);
        if (i % 5 == 0) s.markAbsent(SliceMember::Pan);
        d.slices.push_back(s);
    }
    for (int row = 0; row < 300; row += 7)
        for (int step = 0; step < 40; ++step) d.sequencerPattern[row][step * 3] = static_cast<StepState>(step % 3);
    return d;
}

ProjectDocument minimalDocument() {
    ProjectDocument d;
    d.audioFileName = "rec";
    return d;
}

// Writes the entries deflated into the file at `path`, as another tool packs them.
void writeDeflatedArchive(const std::string& path, const std::vector<std::pair<std::string, ByteBuffer>>& entries) {
    int error = 0;
    zip_t* zip = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!zip) return;
    for (const auto& [name, data] : entries) {
        const zip_int64_t index = zip_file_add(zip, name.c_str(), zip_source_buffer(zip, data.data(), data.size(), 0), 0);
        zip_set_file_compression(zip, static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE, 9);
    }
    zip_close(zip);
}

ByteBuffer textBytes(const std::string& text) { return ByteBuffer(text.begin(), text.end()); }

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <corpus folder>\n", argv[0]);
        return 2;
    }
    const std::string folder = argv[1];
    const auto sample = fuzz::fuzzSample();
    ProjectDocument withoutCache = fullDocument(*sample);
    withoutCache.waveformCache = nullptr;
    const ProjectDocument documents[] = {fullDocument(*sample), withoutCache, minimalDocument()};
    int n = 0;
    for (const ProjectDocument& document : documents) {
        const std::string name = folder + "/" + std::to_string(n++);
        const ByteBuffer archive = buildProjectArchive(document, *sample, 1735689600);
        writeFile(name + ".zip", archive.data(), archive.size());
        const std::string text = projectDocumentText(document);
        writeFile(name + ".json", text.data(), text.size());
    }
    const ByteBuffer wav = fuzz::fuzzSampleWav();
    std::string withAudio = projectDocumentText(minimalDocument());
    withAudio.push_back('\0');
    withAudio.append(wav.begin(), wav.end());
    writeFile(folder + "/with_audio.bin", withAudio.data(), withAudio.size());

    writeDeflatedArchive(folder + "/deflated.zip",
                         {{"audio.mp3", wav}, {"project.json", textBytes(projectDocumentText(documents[0]))}});

    // Half a second of sound under 2000 slices: a large archive, stored and deflated.
    auto longSample = engine::AudioBuffer::create(1, static_cast<std::size_t>(fuzz::kRate / 2), fuzz::kRate);
    for (std::size_t i = 0; i < longSample->length(); ++i)
        longSample->getChannelData(0)[i] = static_cast<float>(std::sin(0.05 * static_cast<double>(i)));
    const ProjectDocument large = largeDocument(*longSample);
    const ByteBuffer largeArchive = buildProjectArchive(large, *longSample, 1735689600);
    writeFile(folder + "/large.zip", largeArchive.data(), largeArchive.size());
    const ByteBuffer largeWav = encodeWavFile(
        std::span<const float>(longSample->getChannelData(0), longSample->length()), static_cast<std::uint32_t>(fuzz::kRate));
    writeDeflatedArchive(folder + "/large_deflated.zip",
                         {{"audio.wav", largeWav}, {"project.json", textBytes(projectDocumentText(large))}});

    // A slice that keeps only its edges, one past the sample's end.
    const std::string sparse = R"({"audioFileName": "a", "bpm": 500, "swingAmount": -3, "slices": [)"
                               R"({"start": 0, "end": 1}, {"start": 0.01, "end": 0.004, "volume": 1.2}],)"
                               R"( "sequencerPattern": {"9": {"33": "flame"}}, "future": [[[{"x": null}]]]})";
    writeFile(folder + "/sparse.json", sparse.data(), sparse.size());

    // Scenes, a current scene and a volume that cannot be read: left out.
    const std::string brokenRest = R"({"audioFileName": "a", "bpm": 120, "swingAmount": 0, "slices": [],)"
                                   R"( "sequencerPattern": {}, "currentScene": 9, "masterVolume": "x", "scenes": [{}, )"
                                   R"({"pattern": {"0": {"1": "boom"}}, "mute": {"2": true}}, {}, {}, {}, {}, {}, {}]})";
    writeFile(folder + "/broken_rest.json", brokenRest.data(), brokenRest.size());

    // A stereo sample: its second channel follows the document.
    auto stereo = engine::AudioBuffer::create(2, sample->length(), fuzz::kRate);
    for (std::size_t i = 0; i < sample->length(); ++i) {
        stereo->getChannelData(0)[i] = sample->getChannelData(0)[i];
        stereo->getChannelData(1)[i] = -0.5f * sample->getChannelData(0)[i];
    }
    const ByteBuffer stereoArchive = buildProjectArchive(fullDocument(*stereo), *stereo, 1735689600);
    writeFile(folder + "/stereo.zip", stereoArchive.data(), stereoArchive.size());

    // 96 MiB of zeros after a WAV header, deflated to about 100 KB.
    ByteBuffer bombAudio = wav;
    bombAudio.resize(std::size_t{96} << 20, 0);
    writeDeflatedArchive(folder + "/zeros_bomb.zip", {{"audio.wav", bombAudio}, {"project.json", textBytes(sparse)}});

    // Audio entries read past the bytes the decoder holds at hand (1 MiB):
    // 4 MiB that are no audio; a WAV of 8-bit audio declaring 4 GB, refused
    // from its header; a WAV with a chunk after its data, which the decoder
    // reads and then goes back from.
    const std::string words = "Not a sound, only words. ";
    ByteBuffer noAudio(std::size_t{4} << 20);
    for (std::size_t i = 0; i < noAudio.size(); ++i) noAudio[i] = static_cast<std::uint8_t>(words[i % words.size()]);
    writeDeflatedArchive(folder + "/no_audio_deflated.zip", {{"audio.wav", noAudio}, {"project.json", textBytes(sparse)}});
    ByteBuffer eightBit(wav.begin(), wav.begin() + 44);
    const auto putLe32 = [](ByteBuffer& b, std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) b[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
    };
    putLe32(eightBit, 28, static_cast<std::uint32_t>(fuzz::kRate));  // one byte a frame
    putLe32(eightBit, 32, 1 | (8u << 16));
    putLe32(eightBit, 40, 0xFFFFFF00u);
    eightBit.resize(eightBit.size() + (std::size_t{4} << 20), 0x80);
    writeDeflatedArchive(folder + "/wav8_declaring_4gb.zip", {{"audio.wav", eightBit}, {"project.json", textBytes(sparse)}});
    ByteBuffer chunkAfterData = encodeWavFile(std::vector<float>(std::size_t{1} << 20, 0.25f),
                                              static_cast<std::uint32_t>(fuzz::kRate));
    const char list[] = "LIST\x04\0\0\0INFO";
    chunkAfterData.insert(chunkAfterData.end(), list, list + 12);
    writeDeflatedArchive(folder + "/wav_chunk_after_data.zip",
                         {{"audio.wav", chunkAfterData}, {"project.json", textBytes(sparse)}});
    return 0;
}
