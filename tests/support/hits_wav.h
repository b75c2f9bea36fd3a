#pragma once
// The tests' hits.wav: a drum-like loop of decaying noise hits over a low
// tone, 4 s of mono 16-bit WAV at 48 kHz, made in memory.
#include "io/byte_buffer.h"

namespace norv::test {

constexpr int kHitsRate = 48000;
constexpr double kHitsSeconds = 4;

ByteBuffer hitsWav();

}  // namespace norv::test
