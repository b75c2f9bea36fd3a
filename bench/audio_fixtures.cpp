/*
 * Makes audio fixtures by running ffmpeg through the shell, and reads files back into memory.
 */
#include "audio_fixtures.h"

#include <cstdlib>
#include <fstream>
#include <iterator>

namespace fs = std::filesystem;

namespace norv::bench {

fs::path tenMinuteFile(const std::string& name, const std::string& encoding) {
    const fs::path folder = fs::temp_directory_path() / "norv-bench-cache";
    const fs::path path = folder / name;
    // The name alone decides a hit, so a new encoding under an old name returns the old file.
    if (fs::exists(path)) return path;
    fs::create_directories(folder);
    const fs::path partial = folder / ("partial-" + name);
    const std::string command =
        "ffmpeg -nostdin -v error -y -f lavfi -i "
        "'aevalsrc=0.3*sin(2*PI*220*t)+0.1*(random(0)-0.5)|0.3*sin(2*PI*330*t)+0.1*(random(1)-0.5)"
        ":s=44100:d=600' " + encoding + " '" + partial.string() + "'";
    if (std::system(command.c_str()) != 0) return {};
    // Renaming only after ffmpeg succeeds keeps a half-written file from being taken for a
    // finished one next time.
    fs::rename(partial, path);
    return path;
}

std::vector<std::uint8_t> readWholeFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace norv::bench
