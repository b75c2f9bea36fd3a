#pragma once
// A JACK server of the test's own (dummy driver, 48 kHz, 256-frame periods
// unless told otherwise),
// under a name of its own so it never touches the shared test server; started,
// stopped, frozen and thawed by PID.
#include "support/jack_capture.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace norv::test {

inline std::string uniqueName(const std::string& base) { return base + "-" + std::to_string(getpid()); }

// Sets an environment variable for the life of the object.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::string& value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv() {
        if (old_) setenv(name_, old_->c_str(), 1); else unsetenv(name_);
    }

private:
    const char* name_;
    std::optional<std::string> old_;
};

class PrivateJackServer {
public:
    // Clients reach it once JACK_DEFAULT_SERVER names it.
    explicit PrivateJackServer(std::string name, unsigned periodFrames = 256)
        : name_(std::move(name)), period_(std::to_string(periodFrames)) {
        started_ = start();
    }
    ~PrivateJackServer() { stop(); }
    PrivateJackServer(const PrivateJackServer&) = delete;
    PrivateJackServer& operator=(const PrivateJackServer&) = delete;

    // Starts the server (again); true once a client can connect.
    bool start() {
        std::vector<std::string> args{"jackd", "-n", name_, "-r", "-d", "dummy", "-r", "48000", "-p", period_};
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        if (posix_spawnp(&pid_, "jackd", nullptr, nullptr, argv.data(), environ) != 0) pid_ = -1;
        for (int i = 0; i < 50 && pid_ > 0; ++i) {
            JackCapture probe(uniqueName("norv-probe"), 1, 16);
            if (probe.ok()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return false;
    }
    void stop() { signal(SIGTERM); }
    // Stops or kills it with `signal` (SIGTERM, SIGKILL) and waits for it to go.
    void signal(int signal) {
        if (pid_ <= 0) return;
        kill(pid_, SIGCONT);
        kill(pid_, signal);
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }
    // Whether the first start came up: JACK serves only a few servers at a
    // time on one machine, so a second one may be refused.
    bool started() const { return started_; }
    // A frozen server accepts connections but never answers.
    void freeze() { kill(pid_, SIGSTOP); }
    void thaw() { kill(pid_, SIGCONT); }

private:
    std::string name_;
    std::string period_;
    pid_t pid_ = -1;
    bool started_ = false;
};

}  // namespace norv::test
