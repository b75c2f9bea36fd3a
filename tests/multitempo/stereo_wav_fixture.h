#pragma once
// Reads back the 16-bit stereo WAV file the recorder wrote: the header's
// channel count and rate, and the samples of each side.
#include <QFile>
#include <QString>

#include <cstdint>
#include <vector>

namespace norv::test {

struct StereoWav {
    std::uint16_t channels = 0;
    std::uint32_t rate = 0;
    std::uint32_t dataSize = 0;
    std::vector<std::int16_t> left, right;
};

inline StereoWav readStereoWav(const QString& path) {
    QFile file(path);
    StereoWav wav;
    if (!file.open(QIODevice::ReadOnly)) return wav;
    const QByteArray bytes = file.readAll();
    if (bytes.size() < 44) return wav;
    auto at16 = [&](qsizetype offset) {
        return static_cast<std::uint16_t>(static_cast<std::uint8_t>(bytes[offset]) |
                                          static_cast<std::uint8_t>(bytes[offset + 1]) << 8);
    };
    auto at32 = [&](qsizetype offset) { return at16(offset) | static_cast<std::uint32_t>(at16(offset + 2)) << 16; };
    wav.channels = at16(22);
    wav.rate = at32(24);
    wav.dataSize = at32(40);
    for (qsizetype i = 44; i + 3 < bytes.size(); i += 4) {
        wav.left.push_back(static_cast<std::int16_t>(at16(i)));
        wav.right.push_back(static_cast<std::int16_t>(at16(i + 2)));
    }
    return wav;
}

}  // namespace norv::test
