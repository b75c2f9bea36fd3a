#pragma once
// Takes of a sound server's output that are judged to the frame or the level.
// On a loaded machine a late cycle (an xrun) loses a period, so a take the
// server reported an xrun during is not whole: it is taken again, up to three
// times, and a test that got no whole take is skipped rather than judged.
#include <gtest/gtest.h>

#include <functional>

namespace norv::test {

// Runs `take` (it records once and returns the xruns the server reported
// meanwhile) until a take comes whole. True once one did, or as soon as a take
// failed the test fatally; false when every take had xruns.
bool takeWhole(const std::function<int()>& take);

inline constexpr const char* kNoWholeTake = "the server reported xruns during every recording";

}  // namespace norv::test

// In a test body: takes with `take` until one comes whole, then the last take
// is the one to judge. Returns from the test on a fatal failure and skips it
// when no take came whole.
#define TAKE_WHOLE_OR_SKIP(...)                                                \
    do {                                                                       \
        const bool takeCameWhole = ::norv::test::takeWhole(__VA_ARGS__);       \
        if (::testing::Test::HasFatalFailure()) return;                        \
        if (!takeCameWhole) GTEST_SKIP() << ::norv::test::kNoWholeTake;        \
    } while (false)
