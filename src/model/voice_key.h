#pragma once
// Key of a sounding voice: the slice position for slice voices,
// "sampler_<note>" for sampler voices.
#include <string>
#include <variant>

namespace norv {

using VoiceKey = std::variant<int, std::string>;
inline VoiceKey samplerVoiceKey(int note) { return "sampler_" + std::to_string(note); }

}  // namespace norv
