#pragma once
// Facts about the test environment that `make test` sets up.
#include <cstdlib>
#include <string>

namespace norv::test {

// True when scripts/run-tests.sh started a JACK test server for this run.
inline bool jackServerAvailable() { return std::getenv("NORV_TEST_JACK") != nullptr; }

// Name of that server ("" when none).
inline std::string jackServerName() {
    const char* name = std::getenv("JACK_DEFAULT_SERVER");
    return name ? name : "";
}

}  // namespace norv::test
