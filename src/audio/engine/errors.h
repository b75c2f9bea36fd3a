#pragma once
// Exceptions thrown by the control side, named after the DOM exceptions the
// Web Audio API uses for the same faults.
#include <stdexcept>

namespace norv::engine {

struct InvalidStateError : std::runtime_error { using std::runtime_error::runtime_error; };
struct RangeError : std::runtime_error { using std::runtime_error::runtime_error; };
struct NotSupportedError : std::runtime_error { using std::runtime_error::runtime_error; };
struct IndexSizeError : std::runtime_error { using std::runtime_error::runtime_error; };
struct InvalidAccessError : std::runtime_error { using std::runtime_error::runtime_error; };

}  // namespace norv::engine
