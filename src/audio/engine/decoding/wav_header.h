#pragma once
// What a RIFF WAVE header says about the file's length. FFmpeg takes the
// length of plain PCM from the bytes present, so a WAV file cut short would
// otherwise pass for whole.
#include <cstddef>
#include <cstdint>
#include <optional>

namespace norv::engine {

// Where a WAV file's data chunk begins and how many bytes it states.
struct WavData {
    std::uint64_t offset = 0;       // of the first audio byte
    std::optional<std::uint32_t> length;  // none for the sizes that mean "unknown"
    std::uint32_t byteRate = 0;     // as the format chunk states it; 0 when none came first
};

// The data chunk of the WAV file that `data` begins, when its header lies
// within the `size` bytes. None for data that is not a WAV file and when the
// data chunk's header is missing. Streaming writers leave 0 and 0xFFFFFFFF
// as the length: "unknown".
std::optional<WavData> statedWavData(const uint8_t* data, std::size_t size);

// The seconds of audio a WAV file states: its data chunk's size over the
// format's byte rate. None where statedWavData knows no length or no rate.
std::optional<double> statedWavSeconds(const uint8_t* data, std::size_t size);

}  // namespace norv::engine
