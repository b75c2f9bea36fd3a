/*
 * Turns the argument words into one action: help and version are searched for first, then the
 * words are walked in order to collect files or stop at an unknown option.
 */
#include "app/command_line.h"

#include <algorithm>

namespace norv {

CommandLine parseCommandLine(const std::vector<std::string>& arguments) {
    // Without a "--" this is end(), so the whole list is checked for options.
    const auto optionsEnd = std::find(arguments.begin(), arguments.end(), "--");
    const auto given = [&](const char* longName, const char* shortName) {
        return std::any_of(arguments.begin(), optionsEnd,
                           [&](const std::string& a) { return a == longName || a == shortName; });
    };
    // Because the search comes before the walk, "--bad -h" gives Help, not an error.
    if (given("--help", "-h")) return {CommandLine::Action::Help, {}, {}};
    if (given("--version", "-v")) return {CommandLine::Action::Version, {}, {}};
    CommandLine line;
    for (auto it = arguments.begin(); it != arguments.end(); ++it) {
        // Skips the first "--" alone: "-- -x --" yields the files "-x" and "--".
        if (it == optionsEnd) continue;
        // A lone "-" has size 1 and so passes as a file name.
        if (it < optionsEnd && it->size() > 1 && it->front() == '-')
            return {CommandLine::Action::Error, {}, "unknown option " + *it};
        line.files.push_back(*it);
    }
    return line;
}

std::string helpText() {
    return "Usage: norv [FILE]\n"
           "A sample slicer and step sequencer.\n"
           "\n"
           "FILE is opened at start: a project archive is loaded, an audio file\n"
           "(WAV, MP3, OGG, FLAC, M4A, AAC) is imported as the sample. Of several\n"
           "files only the first is opened.\n"
           "\n"
           "  -h, --help     show this help and exit\n"
           "  -v, --version  show the version and exit\n";
}

std::string versionText() { return std::string("Norv ") + NORV_VERSION + "\n"; }

}  // namespace norv
