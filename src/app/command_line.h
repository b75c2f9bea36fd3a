#pragma once
// The command line: `norv [FILE...]`, `norv --help`, `norv --version`.
#include <string>
#include <vector>

namespace norv {

struct CommandLine {
    enum class Action { Run, Help, Version, Error };
    Action action = Action::Run;
    std::vector<std::string> files;  // Run: the files to open, in the order given
    std::string error;               // Error: what was wrong
};

// Reads the arguments after the program's name. "--help" or "-h" anywhere
// before "--" asks for the help, "--version" or "-v" for the version (help
// first); any other word starting with "-" before "--" is an error; the rest
// are files.
CommandLine parseCommandLine(const std::vector<std::string>& arguments);

// What --help prints: the usage and what the program does with the files.
std::string helpText();
// What --version prints: "Norv" and the version.
std::string versionText();

}  // namespace norv
