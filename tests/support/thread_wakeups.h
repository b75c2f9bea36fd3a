#pragma once
// How often this process's threads of a given name have gone to sleep and
// woken again (their voluntary context switches, from /proc), to tell a
// thread that sleeps from one that ticks.
#include <filesystem>
#include <fstream>
#include <string>

namespace norv::test {

inline long threadWakeUps(const std::string& threadName) {
    long total = 0;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::ifstream commFile(task.path() / "comm");
        std::string comm;
        if (!std::getline(commFile, comm) || comm != threadName) continue;
        std::ifstream status(task.path() / "status");
        for (std::string line; std::getline(status, line);)
            if (line.rfind("voluntary_ctxt_switches:", 0) == 0) total += std::stol(line.substr(line.find(':') + 1));
    }
    return total;
}

}  // namespace norv::test
