#pragma once
// Checks on a recording that lost sound while the program was busy: the
// seconds its notice tells, and the one stretch of silence that stands where
// the sound was lost.
#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QString>

#include <cstddef>
#include <functional>
#include <optional>
#include <vector>

namespace norv::test {

// The one notice shown is "The recording lost 0.42 s while the program was
// busy", telling between `least` and `most` seconds, which `seconds`
// receives. Call inside ASSERT_NO_FATAL_FAILURE.
inline void checkLostNotice(const std::vector<QString>& notices, double least, double most, double& seconds) {
    ASSERT_EQ(notices.size(), 1u);
    const QRegularExpressionMatch told =
        QRegularExpression(R"(^The recording lost (\d+\.\d\d) s while the program was busy$)").match(notices[0]);
    ASSERT_TRUE(told.hasMatch()) << notices[0].toStdString();
    seconds = told.captured(1).toDouble();
    EXPECT_GT(seconds, least);
    EXPECT_LT(seconds, most);
}

struct Stretch {
    std::size_t begin = 0, end = 0;
};

// Frames [from, to): every frame is as expected (`expected(n)`) or silent
// (`silent(n)`), and the silent ones that differ form one stretch, which is
// returned (none when every frame was as expected). Call inside
// ASSERT_NO_FATAL_FAILURE.
inline void findLostStretch(std::size_t from, std::size_t to, const std::function<bool(std::size_t)>& expected,
                            const std::function<bool(std::size_t)>& silent, std::optional<Stretch>& stretch) {
    stretch.reset();
    for (std::size_t n = from; n < to; ++n) {
        if (expected(n)) continue;
        ASSERT_TRUE(silent(n)) << "frame " << n << " is neither what was played nor silence";
        if (!stretch) stretch = Stretch{n, n};
        ASSERT_EQ(stretch->end, n) << "a second stretch of silence at frame " << n;
        stretch->end = n + 1;
    }
}

}  // namespace norv::test
