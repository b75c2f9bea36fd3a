#pragma once
// tanh in double precision within a couple of units in the last place of the
// C library's, computed inline. Calling the library once per sample is many
// times slower once the GUI toolkit has left the upper halves of the vector
// registers in use: every switch between the library's wide-register code and
// ours then pays a state transition. Shapes: x itself near 0 (keeping -0 and
// subnormals), a rational fit below 0.625, 1 - 2 / (e^2|x| + 1) above, and
// exactly +-1 from 22 on, where tanh rounds to 1. NaN stays NaN.
#include <bit>
#include <cmath>
#include <cstdint>

namespace norv {

namespace inline_tanh_detail {

// e^y for 1.25 <= y <= 44: y = k ln2 + r with |r| <= ln2 / 2, e^r from its
// Taylor series to r^13 (truncation below 1e-17), scaled by 2^k.
inline double expForTanh(double y) {
    constexpr double kLog2e = 1.4426950408889634074;
    constexpr double kLn2Hi = 6.93147180369123816490e-01;  // low 32 bits zero: k * kLn2Hi is exact
    constexpr double kLn2Lo = 1.90821492927058770002e-10;
    constexpr double kRoundingShift = 6755399441055744.0;  // 1.5 * 2^52
    const double shifted = y * kLog2e + kRoundingShift;
    const auto k = static_cast<std::int32_t>(std::bit_cast<std::uint64_t>(shifted));
    const double kd = shifted - kRoundingShift;
    const double r = (y - kd * kLn2Hi) - kd * kLn2Lo;
    double p = 1.0 / 6227020800.0;  // 1/13!
    p = p * r + 1.0 / 479001600.0;
    p = p * r + 1.0 / 39916800.0;
    p = p * r + 1.0 / 3628800.0;
    p = p * r + 1.0 / 362880.0;
    p = p * r + 1.0 / 40320.0;
    p = p * r + 1.0 / 5040.0;
    p = p * r + 1.0 / 720.0;
    p = p * r + 1.0 / 120.0;
    p = p * r + 1.0 / 24.0;
    p = p * r + 1.0 / 6.0;
    p = p * r + 0.5;
    p = p * r + 1.0;
    p = p * r + 1.0;
    return p * std::bit_cast<double>(static_cast<std::uint64_t>(1023 + k) << 52);
}

}  // namespace inline_tanh_detail

inline double inlineTanh(double x) {
    const double z = std::fabs(x);
    if (!(z < 22.0)) return std::isnan(x) ? x : std::copysign(1.0, x);
    if (z >= 0.625) {
        const double s = inline_tanh_detail::expForTanh(2.0 * z);
        return std::copysign(1.0 - 2.0 / (s + 1.0), x);
    }
    if (x == 0.0) return x;
    // tanh x = x + x^3 P(x^2) / Q(x^2) on |x| < 0.625.
    const double s = x * x;
    const double p = (-9.64399179425052238628e-1 * s - 9.92877231001918586564e1) * s - 1.61468768441708447952e3;
    const double q = ((s + 1.12811678491632931402e2) * s + 2.23548839060100448583e3) * s + 4.84406305325125486048e3;
    return x + x * s * (p / q);
}

}  // namespace norv
