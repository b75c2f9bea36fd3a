#pragma once
// What a RIFF WAVE header says about the file's length. FFmpeg takes the
// length of plain PCM from the bytes present, so a WAV file cut short would
// otherwise pass for whole.
#include <cstddef>
#include <cstdint>
#include <optional>

namespace norv::engine {

// The seconds of audio a WAV file states: its data chunk's size over the
// format's byte rate. None for data that is not a WAV file, when the data
// chunk's header is missing, and for the sizes streaming writers leave
// (0 and 0xFFFFFFFF) that mean "unknown".
std::optional<double> statedWavSeconds(const uint8_t* data, std::size_t size);

}  // namespace norv::engine
