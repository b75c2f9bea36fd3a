#pragma once
// The settings of the four effects and the master bypass.
#include <optional>
#include <string_view>

namespace norv {

// Three echoes 25 ms apart, or six 80 ms apart.
enum class ReverbMode { Short, Long };
const char* reverbModeName(ReverbMode mode);  // "short", "long"
std::optional<ReverbMode> reverbModeFromName(std::string_view name);

struct CompressorSettings {
    double ratio = 1;
    double mix = 0;
    bool enabled = true;
    bool operator==(const CompressorSettings&) const = default;
};
struct OverdriveSettings {
    double drive = 0;
    double mix = 0;
    bool enabled = true;
    bool operator==(const OverdriveSettings&) const = default;
};
struct DecimatorSettings {
    double bits = 16;
    double mix = 0;
    bool enabled = true;
    bool operator==(const DecimatorSettings&) const = default;
};
struct ReverbSettings {
    ReverbMode mode = ReverbMode::Short;
    double mix = 0;  // 0 to 50, half of its control's value
    bool enabled = true;
    bool operator==(const ReverbSettings&) const = default;
};

struct Effects {
    CompressorSettings compressor;
    OverdriveSettings overdrive;
    DecimatorSettings decimator;
    ReverbSettings reverb;
    bool bypass = false;

    bool operator==(const Effects&) const = default;
};

}  // namespace norv
