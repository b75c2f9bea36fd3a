#pragma once
// Ten-minute audio files for the benchmarks, made once with ffmpeg and kept
// in the temp folder between runs.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace norv::bench {

// Tone plus noise on both channels, different on each, 10 minutes at
// 44.1 kHz, encoded with the given ffmpeg options; empty when ffmpeg failed.
std::filesystem::path tenMinuteFile(const std::string& name, const std::string& encoding);

std::vector<std::uint8_t> readWholeFile(const std::filesystem::path& path);

constexpr const char* kMp3Encoding = "-c:a libmp3lame -b:a 192k";
constexpr const char* kFlacEncoding = "-c:a flac";

}  // namespace norv::bench
